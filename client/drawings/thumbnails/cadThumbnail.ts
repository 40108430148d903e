// A DXF drawing's picture as a PNG data URL, the whole drawing within `maxPx` on its longer side.
// Drawn on the interface thread: the engine and the vector painter live there.
import { loadEngine } from '../../core/engine/browser';
import { CadDocument } from '../../editor/documents/cadDocument';
import { encodeFirstPage } from './renderThumbnail';

export async function renderCadThumbnail(bytes: Uint8Array, maxPx: number): Promise<string> {
  const doc = CadDocument.open(bytes, await loadEngine());
  try {
    return await encodeFirstPage(doc, maxPx, 'image/png');
  } finally {
    doc.close();
  }
}
