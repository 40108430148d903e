// The worker that classifies the pixels of two rasters with the engine, so that an A1 page at full
// resolution never holds up the interface. The engine loads once per worker.
import { loadEngine } from '../../core/engine/browser';
import type { CompareReply, CompareRequest } from './compareMessages';

self.onmessage = async (event: MessageEvent<CompareRequest>) => {
  const { id, width, height, before, after, threshold, style } = event.data;
  let reply: CompareReply;
  const transfer: Transferable[] = [];
  try {
    const engine = await loadEngine();
    const overlay = new Uint8ClampedArray(width * height * 4);
    const counts = engine.versions.comparePixels(
      { data: new Uint8ClampedArray(before), width, height },
      { data: new Uint8ClampedArray(after), width, height },
      threshold,
      overlay,
      style,
    );
    reply = { id, ok: true, counts, overlay: overlay.buffer };
    transfer.push(overlay.buffer);
  } catch (error) {
    reply = { id, ok: false, error: error instanceof Error ? error.message : String(error) };
  }
  self.postMessage(reply, { transfer });
};
