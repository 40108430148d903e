// The page's side of the thumbnail worker: created on first use, stopped 30 s after its last
// answer; a worker error or an unreadable message stops it and fails every pending request.
import { isThumbnailReply, type ThumbnailRequest } from './thumbnailMessages';

export const WORKER_IDLE_MS = 30_000;
export const WORKER_TERMINATED = 'thumbnail worker terminated';

/** What the client needs of a Worker (a fake in tests). */
export interface WorkerLike {
  postMessage(message: ThumbnailRequest, transfer: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  onmessageerror: ((event: MessageEvent) => void) | null;
}

interface Pending {
  resolve(url: string): void;
  reject(error: Error): void;
}

export class ThumbnailWorkerClient {
  private worker: WorkerLike | null = null;
  private nextId = 0;
  private readonly pending = new Map<number, Pending>();
  private idleTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly create: () => WorkerLike) {}

  render(bytes: Uint8Array, maxPx: number, mime?: string): Promise<string> {
    const worker = this.ensure();
    if (this.idleTimer) clearTimeout(this.idleTimer);
    this.idleTimer = null;
    const id = ++this.nextId;
    // The worker gets its own buffer: transferring detaches it here.
    const buffer = bytes.slice().buffer;
    return new Promise<string>((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      const request: ThumbnailRequest = { id, buffer, maxPx, ...(mime ? { mime } : {}) };
      worker.postMessage(request, [buffer]);
    });
  }

  get running(): boolean {
    return this.worker !== null;
  }

  private ensure(): WorkerLike {
    if (this.worker) return this.worker;
    const worker = this.create();
    worker.onmessage = (event) => {
      if (!isThumbnailReply(event.data)) return this.fail();
      const waiting = this.pending.get(event.data.id);
      this.pending.delete(event.data.id);
      if (event.data.ok) waiting?.resolve(event.data.url);
      else waiting?.reject(new Error(event.data.error));
      if (this.pending.size === 0) this.idleTimer = setTimeout(() => this.stop(), WORKER_IDLE_MS);
    };
    worker.onerror = () => this.fail();
    worker.onmessageerror = () => this.fail();
    this.worker = worker;
    return worker;
  }

  private fail(): void {
    const waiting = [...this.pending.values()];
    this.pending.clear();
    this.stop();
    for (const request of waiting) request.reject(new Error(WORKER_TERMINATED));
  }

  private stop(): void {
    if (this.idleTimer) clearTimeout(this.idleTimer);
    this.idleTimer = null;
    this.worker?.terminate();
    this.worker = null;
  }
}
