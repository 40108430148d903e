import { describe, expect, it } from 'vitest';
import type { DrawingDocument } from '../documents/drawingDocument';
import { ThumbnailQueue, thumbnailHeight } from './thumbnailQueue';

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
});
