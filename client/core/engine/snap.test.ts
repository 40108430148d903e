import { describe, expect, it } from 'vitest';
import { loadEngineForNode } from './node';

// A white page with a cross of black ink; only a window around the pointer reaches the engine.
function cross(width: number, height: number, at: { x: number; y: number }) {
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  const ink = (x: number, y: number) => data.fill(0, (y * width + x) * 4, (y * width + x) * 4 + 3);
  for (let x = 0; x < width; x++) ink(x, at.y);
  for (let y = 0; y < height; y++) ink(at.x, y);
  return { data, width, height };
}

describe('content snap (WebAssembly)', () => {
  it.each([
    ['near the crossing of a large page', 4000, 3000, { x: 2500, y: 1700 }, { x: 2504, y: 1702 }, { kind: 'intersection', x: 2500.5, y: 1700.5 }],
    ['at the page corner', 50, 50, { x: 0, y: 0 }, { x: 3, y: 2 }, { kind: 'corner', x: 0.5, y: 0.5 }],
  ])('%s', async (_name, width, height, centre, pointer, expected) => {
    const engine = await loadEngineForNode();
    const hit = engine.contentSnap(cross(width, height, centre), pointer.x, pointer.y);
    expect(hit).toMatchObject(expected);
  });

  it('finds nothing on blank paper or outside the page', async () => {
    const engine = await loadEngineForNode();
    const blank = { data: new Uint8ClampedArray(100 * 100 * 4).fill(255), width: 100, height: 100 };
    expect(engine.contentSnap(blank, 50, 50)).toBeNull();
    expect(engine.contentSnap(blank, -500, 50)).toBeNull();
  });
});
