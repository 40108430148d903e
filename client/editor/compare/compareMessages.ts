// Messages between the page and the pixel compare worker.
import type { CompareStyle, PixelCounts } from '../../core/engine/versions';

export interface CompareRequest {
  id: number;
  width: number;
  height: number;
  before: ArrayBuffer;
  after: ArrayBuffer;
  threshold: number;
  style: CompareStyle;
}

export type CompareReply = { id: number; ok: true; counts: PixelCounts; overlay: ArrayBuffer } | { id: number; ok: false; error: string };
