// Starts the process's error reporter once, over the diagnostics log, with the page's hooks.
import type { DiagnosticsLog } from './log';
import { bundleHashOf, ErrorReporter, newSessionId, type ErrorBatch } from './errorReporter';

let started: ErrorReporter | null = null;

export function startErrorReporter(log: DiagnosticsLog, send: (batch: ErrorBatch) => Promise<unknown>): ErrorReporter {
  if (started) return started;
  const scripts = Array.from(document.querySelectorAll<HTMLScriptElement>('script[src]'), (s) => s.src);
  const reporter = new ErrorReporter({
    send,
    currentHref: () => window.location.href,
    sessionId: newSessionId(),
    bundleHash: bundleHashOf(scripts),
  });
  reporter.attach(log);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') reporter.flushFinal();
  });
  window.addEventListener('pagehide', () => reporter.flushFinal());
  started = reporter;
  return reporter;
}
