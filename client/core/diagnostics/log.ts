// The session diagnostics log: a bounded list of tagged entries for support, with the previous
// session's tail kept in the preferences store.
import { readJson, removeKey, writeJson } from '../prefs/preferencesStore';

export type DiagLevel = 'info' | 'warn' | 'error';

export interface DiagEntry {
  seq: number;
  t: number;
  level: DiagLevel;
  tag: string;
  msg: string;
  data?: unknown;
}

export type DiagListener = (entry: DiagEntry) => void;

export const DIAG_TAIL_KEY = 'qv-diag-tail';
export const MAX_ENTRIES = 1000;
export const TAIL_ENTRIES = 200;
const MAX_STRING = 600;
const MAX_SERIALISED = 4000;

/** A JSON-safe copy of `data` with long strings cut and oversized results replaced. */
export function sanitizeData(data: unknown): unknown {
  let text: string | undefined;
  try {
    text = JSON.stringify(data, (_key, value: unknown) => (typeof value === 'string' && value.length > MAX_STRING ? `${value.slice(0, MAX_STRING)}…` : value));
  } catch {
    return String(data);
  }
  if (text === undefined) return String(data);
  if (text.length > MAX_SERIALISED) return '[truncated]';
  return JSON.parse(text) as unknown;
}

export class DiagnosticsLog {
  private current: DiagEntry[] = [];
  private previous: DiagEntry[] = [];
  private listeners = new Set<DiagListener>();
  private nextSeq = 0;
  private verboseOn = false;

  /** Loads the previous session's tail. */
  constructor() {
    const tail = readJson<unknown>(DIAG_TAIL_KEY);
    this.previous = Array.isArray(tail) ? (tail.slice(-TAIL_ENTRIES) as DiagEntry[]) : [];
  }

  log(level: DiagLevel, tag: string, msg: string, data?: unknown): void {
    const entry: DiagEntry = { seq: this.nextSeq++, t: Date.now(), level, tag, msg };
    if (data !== undefined) entry.data = sanitizeData(data);
    this.current.push(entry);
    if (this.current.length > MAX_ENTRIES) this.current.splice(0, this.current.length - MAX_ENTRIES);
    for (const listener of this.listeners) {
      try {
        listener(entry);
      } catch {
        // A failing listener must not break logging.
      }
    }
  }

  info(tag: string, msg: string, data?: unknown): void {
    this.log('info', tag, msg, data);
  }

  warn(tag: string, msg: string, data?: unknown): void {
    this.log('warn', tag, msg, data);
  }

  error(tag: string, msg: string, data?: unknown): void {
    this.log('error', tag, msg, data);
  }

  /** Records high-frequency entries (zoom steps, cursor sends) only while verbose logging is on. */
  verboseInfo(tag: string, msg: string, data?: unknown): void {
    if (this.verboseOn) this.log('info', tag, msg, data);
  }

  get verbose(): boolean {
    return this.verboseOn;
  }

  setVerbose(on: boolean): void {
    if (on === this.verboseOn) return;
    this.verboseOn = on;
    this.info('diag', on ? '상세 로깅 켜짐 (zoom·cursor 포함)' : '상세 로깅 꺼짐');
  }

  entries(): readonly DiagEntry[] {
    return this.current;
  }

  prior(): readonly DiagEntry[] {
    return this.previous;
  }

  dump(): string {
    return JSON.stringify({ prior: this.previous, current: this.current }, null, 2);
  }

  clear(): void {
    this.current = [];
    this.previous = [];
    removeKey(DIAG_TAIL_KEY);
    this.info('diag', '로그 초기화됨');
  }

  subscribe(listener: DiagListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Keeps the last entries for the next session (page hidden or left). */
  saveTail(): void {
    writeJson(DIAG_TAIL_KEY, this.current.slice(-TAIL_ENTRIES));
  }
}
