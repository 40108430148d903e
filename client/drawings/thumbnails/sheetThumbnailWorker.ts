// The background worker that renders sheet thumbnails. PDFium starts once and is started again
// after a failed start.
import pdfiumWasmUrl from '@embedpdf/pdfium/pdfium.wasm?url';
import { PDFiumEngine } from '../../editor/documents/pdfiumEngine';
import { renderThumbnail } from './renderThumbnail';
import type { ThumbnailReply, ThumbnailRequest } from './thumbnailMessages';

let starting: Promise<PDFiumEngine> | null = null;

function pdfEngine(): Promise<PDFiumEngine> {
  starting ??= (async () => {
    const engine = new PDFiumEngine();
    await engine.init({ wasmUrl: pdfiumWasmUrl });
    return engine;
  })().catch((error: unknown) => {
    starting = null;
    throw error;
  });
  return starting;
}

self.onmessage = async (event: MessageEvent<ThumbnailRequest>) => {
  const { id, buffer, maxPx, mime } = event.data;
  let reply: ThumbnailReply;
  try {
    reply = { id, ok: true, url: await renderThumbnail(new Uint8Array(buffer), maxPx, mime, pdfEngine) };
  } catch (error) {
    reply = { id, ok: false, error: error instanceof Error ? error.message : String(error) };
  }
  self.postMessage(reply);
};
