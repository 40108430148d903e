// Whether the client can reach its backend. The platform's online flag answers at once; a probe of
// the backend's health path confirms it (the flag says "online" behind a captive portal or with the
// server down). Any HTTP answer counts as online, only a network failure or a time-out as offline.

export type ConnectivitySource = 'init' | 'navigator' | 'probe';

export interface ConnectivitySnapshot {
  online: boolean;
  lastChangedAt: number;
  source: ConnectivitySource;
}

export interface ConnectivityEvents {
  addEventListener(type: 'online' | 'offline', listener: () => void): void;
  removeEventListener(type: 'online' | 'offline', listener: () => void): void;
}

export interface ConnectivityOptions {
  probeUrl?: string;
  probeHeaders?: Record<string, string>;
  /** Between probes while anything listens; 0 turns the periodic probe off. */
  probeIntervalMs?: number;
  probeTimeoutMs?: number;
  fetch?: typeof fetch;
  getOnline?: () => boolean;
  events?: ConnectivityEvents;
  now?: () => number;
  setInterval?: (run: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
}

export const PROBE_INTERVAL_MS = 30_000;
export const PROBE_TIMEOUT_MS = 4_000;

export class ConnectivityMonitor {
  private snapshot: ConnectivitySnapshot;
  private readonly listeners = new Set<() => void>();
  private readonly options: Required<Omit<ConnectivityOptions, 'probeUrl' | 'probeHeaders' | 'fetch' | 'events'>> &
    Pick<ConnectivityOptions, 'probeUrl' | 'probeHeaders' | 'fetch' | 'events'>;
  private interval: unknown = null;
  private running: { sequence: number; abort: AbortController; result: Promise<ConnectivitySnapshot> } | null = null;
  /** Bumped by every probe start and every "offline" event: a probe applies only while it is the latest. */
  private sequence = 0;
  private disposed = false;

  constructor(options: ConnectivityOptions = {}) {
    this.options = {
      probeIntervalMs: PROBE_INTERVAL_MS,
      probeTimeoutMs: PROBE_TIMEOUT_MS,
      getOnline: () => true,
      now: () => Date.now(),
      setInterval: (run, ms) => globalThis.setInterval(run, ms),
      clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
      ...options,
    };
    this.snapshot = { online: this.options.getOnline(), lastChangedAt: this.options.now(), source: 'init' };
  }

  getSnapshot = (): ConnectivitySnapshot => this.snapshot;

  get subscriberCount(): number {
    return this.listeners.size;
  }

  subscribe = (listener: () => void): (() => void) => {
    if (this.disposed) return () => undefined;
    this.listeners.add(listener);
    if (this.listeners.size === 1) this.start();
    let subscribed = true;
    return () => {
      if (!subscribed) return;
      subscribed = false;
      this.listeners.delete(listener);
      if (this.listeners.size === 0) this.stop();
    };
  };

  /** Probes now (or joins the running probe) and resolves to the resulting snapshot. */
  checkNow(): Promise<ConnectivitySnapshot> {
    const { probeUrl, fetch: fetchFn } = this.options;
    if (!probeUrl || !fetchFn) {
      this.set(this.options.getOnline(), 'navigator');
      return Promise.resolve(this.snapshot);
    }
    if (this.running) return this.running.result;
    const sequence = ++this.sequence;
    const abort = new AbortController();
    const timer = globalThis.setTimeout(() => abort.abort(), this.options.probeTimeoutMs);
    const result = fetchFn(probeUrl, { method: 'GET', cache: 'no-store', headers: this.options.probeHeaders, signal: abort.signal })
      .then(
        () => true,
        () => false,
      )
      .then((online) => {
        globalThis.clearTimeout(timer);
        if (this.running?.sequence === sequence) this.running = null;
        if (sequence === this.sequence) this.set(online, 'probe');
        return this.snapshot;
      });
    this.running = { sequence, abort, result };
    return result;
  }

  dispose(): void {
    this.stop();
    this.listeners.clear();
    this.disposed = true;
  }

  private readonly onOnline = () => {
    this.set(true, 'navigator');
    if (this.options.probeUrl) void this.checkNow();
  };

  private readonly onOffline = () => {
    this.sequence += 1;
    this.running?.abort.abort();
    this.running = null;
    this.set(false, 'navigator');
  };

  private start(): void {
    this.options.events?.addEventListener('online', this.onOnline);
    this.options.events?.addEventListener('offline', this.onOffline);
    if (this.options.probeUrl && this.options.fetch && this.options.probeIntervalMs > 0) {
      this.interval = this.options.setInterval(() => void this.checkNow(), this.options.probeIntervalMs);
    }
  }

  private stop(): void {
    this.options.events?.removeEventListener('online', this.onOnline);
    this.options.events?.removeEventListener('offline', this.onOffline);
    if (this.interval !== null) this.options.clearInterval(this.interval);
    this.interval = null;
  }

  private set(online: boolean, source: ConnectivitySource): void {
    if (this.disposed || online === this.snapshot.online) return;
    this.snapshot = { online, lastChangedAt: this.options.now(), source };
    for (const listener of [...this.listeners]) listener();
  }
}

/** The probe address of a backend: its health path, trailing slashes of the base removed. */
export function healthProbeUrl(backendUrl: string): string {
  return `${backendUrl.replace(/\/+$/, '')}/auth/v1/health`;
}
