import { describe, expect, it } from 'vitest';
import type { DrawingDocument } from '../documents/drawingDocument';
import { ThumbnailQueue, thumbnailHeight, thumbnailRenderScale } from './thumbnailQueue';

const doc = { pageCount: 3 } as unknown as DrawingDocument;
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('thumbnail queue', () => {
  it('renders one at a time, retries a failed page on the next request and drops stale results', async () => {
    let running = 0;
    let maxRunning = 0;
    let failPage1 = true;
    const rendered: number[] = [];
    const queue = new ThumbnailQueue(async (_doc, page) => {
      running++;
      maxRunning = Math.max(maxRunning, running);
      await settle();
      running--;
      rendered.push(page);
      if (page === 1 && failPage1) throw new Error('render failed');
      return `data:${page}`;
    });
    queue.request('f0', doc, 0);
    queue.request('f0', doc, 1);
    queue.request('f0', doc, 0);
    for (let i = 0; i < 5; i++) await settle();
    expect(maxRunning).toBe(1);
    expect(rendered).toEqual([0, 1]);
    expect(queue.get('f0', 0)).toBe('data:0');
    expect(queue.get('f0', 1)).toBeUndefined();

    failPage1 = false;
    queue.request('f0', doc, 1);
    queue.request('f0', doc, 2);
    queue.forgetFile('f0', doc);
    for (let i = 0; i < 5; i++) await settle();
    expect(queue.get('f0', 1)).toBeUndefined();
    expect(queue.get('f0', 0)).toBeUndefined();
  });

  it('sizes thumbnails 100 px wide, 1.414 tall when the size is unknown', () => {
    expect(thumbnailHeight({ width: 2384, height: 1684 })).toBe(71);
    expect(thumbnailHeight(null)).toBe(141);
  });

  it.each([
    ['an A1 page in points', { width: 2384, height: 1684 }, 2],
    // A DXF plan of 84 m × 59 m drawn in millimetres: two pixels per unit would be ~20 gigapixels.
    ['a DXF plan in millimetres', { width: 84_000, height: 59_400 }, Math.sqrt(64_000_000 / (84_000 * 59_400))],
  ])('renders %s at most at 64 megapixels', (_case, size, scale) => {
    expect(thumbnailRenderScale(size)).toBeCloseTo(scale, 9);
    expect(size.width * size.height * thumbnailRenderScale(size) ** 2).toBeLessThanOrEqual(64_000_001);
  });
});
