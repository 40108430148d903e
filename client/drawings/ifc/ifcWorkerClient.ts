// The page's side of the IFC worker: one worker per open viewer, requests matched to replies by
// id, every waiting request failed when the worker is stopped.
import webIfcWasmUrl from 'web-ifc/web-ifc.wasm?url';
import type { IfcReply, IfcRequest, MeshBatch } from './ifcMessages';

type Pending = { resolve(reply: IfcReply & { ok: true }): void; reject(error: Error): void };
type Body = IfcRequest extends infer R ? (R extends IfcRequest ? Omit<R, 'id'> : never) : never;

export class IfcWorkerClient {
  private readonly worker = new Worker(new URL('./ifcWorker.ts', import.meta.url), { type: 'module', name: 'ifcWorker' });
  private readonly pending = new Map<number, Pending>();
  private nextId = 0;
  private stopped = false;
  private started: Promise<unknown> | null = null;

  constructor() {
    this.worker.onmessage = (event: MessageEvent<IfcReply>) => {
      const reply = event.data;
      const waiting = this.pending.get(reply.id);
      if (!waiting) return;
      this.pending.delete(reply.id);
      if (reply.ok) waiting.resolve(reply);
      else waiting.reject(new Error(reply.error));
    };
    this.worker.onerror = (event) => this.failAll(new Error(event.message || 'the IFC worker stopped'));
  }

  /** Opens the model (the bytes move to the worker); its geometry in colour batches. */
  async open(bytes: ArrayBuffer): Promise<{ batches: MeshBatch[]; elements: number }> {
    await this.start();
    const reply = await this.ask({ kind: 'open', bytes }, [bytes]);
    if (reply.kind !== 'open') throw new Error('unexpected reply');
    return { batches: reply.batches, elements: reply.elements };
  }

  /** The global id of an element of the open model, or null when it has none. */
  async globalId(localId: number): Promise<string | null> {
    const reply = await this.ask({ kind: 'globalId', localId });
    return reply.kind === 'globalId' ? reply.globalId : null;
  }

  /** Hands the worker the IFC library's module, fetched here (the page can reach every scheme it is served from). */
  private start(): Promise<unknown> {
    this.started ??= fetch(webIfcWasmUrl).then(async (response) => {
      if (!response.ok) throw new Error(`the IFC library could not be loaded (HTTP ${response.status})`);
      const wasm = await response.arrayBuffer();
      return this.ask({ kind: 'start', wasm }, [wasm]);
    });
    return this.started;
  }

  /** Stops the worker, and with it the IFC library and the model's memory. */
  terminate(): void {
    this.stopped = true;
    this.worker.terminate();
    this.failAll(new Error('the 3D viewer was closed'));
  }

  private ask(body: Body, transfer: Transferable[] = []): Promise<IfcReply & { ok: true }> {
    if (this.stopped) return Promise.reject(new Error('the 3D viewer was closed'));
    const id = ++this.nextId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ ...body, id } as IfcRequest, transfer);
    });
  }

  private failAll(error: Error): void {
    for (const waiting of this.pending.values()) waiting.reject(error);
    this.pending.clear();
  }
}
