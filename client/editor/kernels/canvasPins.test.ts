import { describe, expect, it } from 'vitest';
import { pinAt, type CanvasPin } from './canvasPins';

const pin = (id: string, pageIndex: number, x: number, y: number): CanvasPin => ({ id, pageIndex, x, y, colour: 'red', text: id });

describe('the pin under a click', () => {
  const pins = [pin('a', 0, 100, 100), pin('b', 0, 105, 100), pin('c', 1, 100, 100)];
  const vp = { zoom: 2, panX: 10, panY: 20 }; // page (100, 100) is at screen (210, 220)
  it.each([
    [{ x: 210, y: 220 }, 0, 'b'], // both reach; the later one is drawn on top
    [{ x: 200, y: 220 }, 0, 'a'],
    [{ x: 210, y: 232 }, 0, null], // 12 px below: outside the radius
    [{ x: 210, y: 220 }, 1, 'c'],
    [{ x: 210, y: 220 }, 2, null],
  ])('%j on page %i hits %s', (at, page, id) => {
    expect(pinAt(pins, page, vp, at)?.id ?? null).toBe(id);
  });
});
