// The process-wide diagnostics log, started once at start-up, and its page hooks.
import { DiagnosticsLog } from './log';

let instance: DiagnosticsLog | null = null;

const CONSOLE_TEXT_LIMIT = 800;
const STACK_LIMIT = 800;

function consoleText(args: unknown[]): string {
  return args
    .map((arg) => {
      if (typeof arg === 'string') return arg;
      if (arg instanceof Error) return arg.message;
      try {
        return JSON.stringify(arg) ?? String(arg);
      } catch {
        return String(arg);
      }
    })
    .join(' ')
    .slice(0, CONSOLE_TEXT_LIMIT);
}

function installPageHooks(log: DiagnosticsLog): void {
  window.addEventListener('error', (event) => {
    const error: unknown = event.error;
    log.error('error', event.message || 'window error', {
      src: event.filename,
      line: event.lineno,
      col: event.colno,
      stack: error instanceof Error ? error.stack?.slice(0, STACK_LIMIT) : undefined,
    });
  });
  window.addEventListener('unhandledrejection', (event) => {
    const reason: unknown = event.reason;
    log.error('error', 'unhandledrejection', {
      reason: reason instanceof Error ? reason.message : String(reason),
      stack: reason instanceof Error ? reason.stack?.slice(0, STACK_LIMIT) : undefined,
    });
  });
  const originalError = console.error.bind(console);
  const originalWarn = console.warn.bind(console);
  console.error = (...args: unknown[]) => {
    log.error('console', consoleText(args));
    originalError(...args);
  };
  console.warn = (...args: unknown[]) => {
    log.warn('console', consoleText(args));
    originalWarn(...args);
  };
  const save = () => log.saveTail();
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') save();
  });
  window.addEventListener('pagehide', save);
}

declare global {
  interface Window {
    /** Support handle for the session diagnostics (open the console and call its methods). */
    veridraftDiagnostics?: DiagnosticsLog;
  }
}

/** Starts the log once (page hooks, global handle) and returns it. */
export function startDiagnostics(): DiagnosticsLog {
  if (instance) return instance;
  instance = new DiagnosticsLog();
  if (typeof window !== 'undefined') {
    installPageHooks(instance);
    window.veridraftDiagnostics = instance;
  }
  instance.info('diag', '세션 진단 시작');
  return instance;
}

/** The started log; starts it when called first. */
export function diagnostics(): DiagnosticsLog {
  return instance ?? startDiagnostics();
}
