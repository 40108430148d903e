// The engine's content snap over a page snapshot. Only a window around the pointer crosses into
// the module heap, so a query costs the same on an A1 page as on a small one.

export type ContentSnapKind = 'intersection' | 'corner' | 'endpoint' | 'edge';

export interface ContentSnapHit {
  kind: ContentSnapKind;
  /** In snapshot pixels. */
  x: number;
  y: number;
  distance: number;
}

export interface SnapshotPixels {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

export interface SnapEngine {
  /** The snap near (x, y) in snapshot pixels, within `radius` (default 12). */
  contentSnap(pixels: SnapshotPixels, x: number, y: number, options?: { radius?: number; threshold?: number }): ContentSnapHit | null;
}

export interface RawSnapModule {
  HEAPU8: Uint8Array;
  _malloc(size: number): number;
  _free(address: number): void;
  contentSnap(address: number, width: number, height: number, x: number, y: number, radius: number, threshold: number): ContentSnapHit | null;
}

/** Neighbours up to 2 pixels beyond the radius decide a pixel's kind. */
const NEIGHBOURHOOD = 2;

export function wrapSnap(raw: RawSnapModule): SnapEngine {
  let buffer = { address: 0, size: 0 };
  const reserve = (size: number): number => {
    if (buffer.size >= size) return buffer.address;
    if (buffer.address) raw._free(buffer.address);
    const address = raw._malloc(size);
    buffer = address ? { address, size } : { address: 0, size: 0 };
    return address;
  };
  return {
    contentSnap(pixels, x, y, { radius = 12, threshold = 128 } = {}) {
      if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
      const reach = Math.ceil(radius) + NEIGHBOURHOOD;
      const x0 = Math.max(0, Math.floor(x) - reach);
      const y0 = Math.max(0, Math.floor(y) - reach);
      const x1 = Math.min(pixels.width, Math.floor(x) + reach + 1);
      const y1 = Math.min(pixels.height, Math.floor(y) + reach + 1);
      const w = x1 - x0;
      const h = y1 - y0;
      if (w <= 0 || h <= 0) return null;
      const address = reserve(w * h * 4);
      if (!address) return null;
      for (let row = 0; row < h; row++) {
        const from = ((y0 + row) * pixels.width + x0) * 4;
        raw.HEAPU8.set(pixels.data.subarray(from, from + w * 4), address + row * w * 4);
      }
      const hit = raw.contentSnap(address, w, h, x - x0, y - y0, radius, threshold);
      return hit ? { ...hit, x: hit.x + x0, y: hit.y + y0 } : null;
    },
  };
}
