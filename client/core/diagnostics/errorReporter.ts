// Sends the session's error entries to the backend's "error-ingest" function: deduplicated by
// signature, capped, and batched so a burst of errors makes few requests.
import type { DiagEntry, DiagnosticsLog } from './log';
import { redactedRoute, redactedUrl } from './redactAddress';

export interface ErrorEvent {
  message: string;
  stack?: string;
  url: string;
  route: string;
  level: 'error';
}

export interface ErrorBatch {
  events: ErrorEvent[];
  session_id: string;
  bundle_hash: string;
}

export interface ErrorReporterOptions {
  /** Delivers one batch; its failure is ignored. */
  send: (batch: ErrorBatch) => Promise<unknown>;
  /** The page address at the time of the error. */
  currentHref: () => string;
  sessionId: string;
  bundleHash: string;
}

export const MAX_QUEUED = 30;
export const MAX_SIGNATURES = 60;
export const MAX_SENT = 60;
export const BATCH_SIZE = 10;
export const BATCH_DELAY_MS = 4000;

function stackOf(entry: DiagEntry): string | undefined {
  const data = entry.data;
  if (data === null || typeof data !== 'object') return undefined;
  const stack = (data as { stack?: unknown }).stack;
  return typeof stack === 'string' ? stack : undefined;
}

export class ErrorReporter {
  private queue: ErrorEvent[] = [];
  private seen = new Set<string>();
  private sent = 0;
  private stopped = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private unsubscribe: () => void = () => {};

  constructor(private readonly options: ErrorReporterOptions) {}

  /** Takes the log's entries so far, then every new one. */
  attach(log: DiagnosticsLog): void {
    for (const entry of log.entries()) this.accept(entry);
    this.unsubscribe = log.subscribe((entry) => this.accept(entry));
  }

  detach(): void {
    this.unsubscribe();
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  accept(entry: DiagEntry): void {
    if (entry.level !== 'error' || this.stopped) return;
    if (this.queue.length >= MAX_QUEUED || this.seen.size >= MAX_SIGNATURES) return;
    const stack = stackOf(entry);
    const signature = `${entry.msg}|${stack?.split('\n')[0] ?? ''}`;
    if (this.seen.has(signature)) return;
    this.seen.add(signature);
    const href = this.options.currentHref();
    const event: ErrorEvent = {
      message: entry.msg.slice(0, 1000),
      url: redactedUrl(href).slice(0, 1000),
      route: redactedRoute(href).slice(0, 300),
      level: 'error',
    };
    if (stack !== undefined) event.stack = stack.slice(0, 4000);
    this.queue.push(event);
    if (this.queue.length >= BATCH_SIZE) this.sendBatch(true);
    else this.schedule();
  }

  /** The last batch when the page is hidden or left; nothing is rescheduled after it. */
  flushFinal(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.sendBatch(false);
  }

  private schedule(): void {
    if (this.timer || this.queue.length === 0) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.sendBatch(true);
    }, BATCH_DELAY_MS);
  }

  private sendBatch(reschedule: boolean): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    if (this.stopped || this.queue.length === 0) return;
    const events = this.queue.splice(0, Math.min(BATCH_SIZE, MAX_SENT - this.sent));
    this.sent += events.length;
    if (this.sent >= MAX_SENT) {
      this.stopped = true;
      this.queue = [];
    }
    const batch = { events, session_id: this.options.sessionId, bundle_hash: this.options.bundleHash };
    // Never report the reporter's own failure: it would feed itself.
    try {
      this.options.send(batch).catch(() => undefined);
    } catch {
      // Same as a failed send.
    }
    if (reschedule) this.schedule();
  }
}

/** A random session id. */
export function newSessionId(): string {
  try {
    return crypto.randomUUID();
  } catch {
    return `${Math.random().toString(36).slice(2)}${Date.now().toString(36)}`;
  }
}

/** The content hash in the main script's file name, or "dev". */
export function bundleHashOf(scriptSources: readonly string[]): string {
  for (const src of scriptSources) {
    const match = /index-([A-Za-z0-9_-]{6,})\.js/.exec(src);
    if (match?.[1]) return match[1];
  }
  return 'dev';
}
