// The revision kernels through the WebAssembly module: what crosses the boundary arrives whole.
import { beforeAll, describe, expect, it } from 'vitest';
import { loadEngineForNode } from './node';
import type { VersionsEngine } from './versions';

let engine: VersionsEngine;
beforeAll(async () => {
  engine = (await loadEngineForNode()).versions;
});

const raster = (width: number, height: number, ink: [number, number][] = [], grey = 0) => {
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  for (const [x, y] of ink) data.fill(grey, (y * width + x) * 4, (y * width + x) * 4 + 3);
  return { data, width, height };
};

describe('versions engine', () => {
  it('classifies pixels and paints the overlay', () => {
    const before = raster(4, 2, [
      [0, 0],
      [1, 0],
    ]);
    const after = raster(4, 2, [
      [1, 0],
      [2, 1],
    ]);
    const overlay = new Uint8ClampedArray(4 * 2 * 4);
    expect(engine.comparePixels(before, after, 160, overlay)).toEqual({ added: 1, removed: 1, unchanged: 1, changeRatio: 2 / 3 });
    expect([...overlay.subarray(0, 4)]).toEqual([220, 38, 38, 255]);
    expect(engine.comparePixels(raster(3, 3), raster(3, 3), 160)).toEqual({ added: 0, removed: 0, unchanged: 0, changeRatio: 0 });
    expect(engine.comparePixels(raster(1, 1), raster(1, 1, [[0, 0]], 160), 160).added).toBe(1);
    expect(engine.comparePixels(raster(1, 1), raster(1, 1, [[0, 0]], 161), 160).added).toBe(0);
    expect(() => engine.comparePixels(raster(2, 2), raster(2, 3), 160)).toThrow('Rasters differ in size');
  });

  it('compares take-off rows, a unit toggle after capture showing nothing', () => {
    const row = { subject: '바닥', label: 'A', measureKind: 'area' as const, measureValue: 10, baseValue: 10, amount: 1000 };
    const baseline = engine.takeoffDiffItems([{ ...row, unit: '㎡' }]);
    const inPyeong = engine.takeoffDiffItems([{ ...row, unit: '평', measureValue: 10 / 3.30579 }]);
    expect(inPyeong[0]).toMatchObject({ itemKey: '바닥∥A∥area', unit: '㎡', quantity: 10 });
    expect(engine.compareTakeoff(baseline, inPyeong).ordered).toEqual([]);
    const renamed = engine.takeoffDiffItems([{ ...row, unit: '㎡', label: 'B' }]);
    const diff = engine.compareTakeoff(baseline, renamed);
    expect(diff.ordered.map((e) => [e.label, e.status, e.runningAmount])).toEqual([
      ['B', 'added', 1000],
      ['A', 'removed', 0],
    ]);
    expect(diff.summary).toMatchObject({ addedCount: 1, removedCount: 1, changedCount: 0, amountChangePercent: 0 });
  });
});
