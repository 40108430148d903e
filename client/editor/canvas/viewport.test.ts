import { describe, expect, it } from 'vitest';
import { clampPan, fitViewport, pageRenderScale, pinchViewport, screenToPage, wheelAction, zoomAt, zoomByAtCentre, zoomReadout } from './viewport';

const wheel = (over: Partial<Parameters<typeof wheelAction>[0]>) =>
  wheelAction({ deltaX: 0, deltaY: 0, deltaMode: 0, ctrlKey: false, metaKey: false, shiftKey: false, ...over });

describe('viewport', () => {
  it('fits the page to 90 % of the view, centred', () => {
    expect(fitViewport({ width: 1000, height: 500 }, { width: 100, height: 100 })).toEqual({ zoom: 4.5, panX: 275, panY: 25 });
  });

  it.each([
    ['a letter page at dpr 2 renders at 4×', 2, { width: 612, height: 792 }, 4],
    ['an A0 page at dpr 2 is capped near 64 MP', 2, { width: 3370, height: 2384 }, Math.sqrt(64e6 / (3370 * 2384))],
    ['a zero-sized page does not divide by zero', 1, { width: 0, height: 0 }, 2],
  ])('%s', (_name, dpr, page, scale) => {
    const s = pageRenderScale(dpr, page);
    expect(s).toBeCloseTo(scale, 9);
    expect(Math.round(page.width * s) * Math.round(page.height * s)).toBeLessThanOrEqual(64_100_000);
  });

  it('anchored zoom keeps the page point under the anchor', () => {
    const vp = { zoom: 1, panX: 10, panY: 20 };
    const anchor = { x: 300, y: 200 };
    const before = screenToPage(vp, anchor);
    const after = zoomAt(vp, 3, anchor);
    expect(screenToPage(after, anchor).x).toBeCloseTo(before.x);
    expect(screenToPage(after, anchor).y).toBeCloseTo(before.y);
  });

  it('zoom never leaves 0.05..20 by buttons, wheel or pinch', () => {
    let vp = { zoom: 1, panX: 0, panY: 0 };
    for (let i = 0; i < 100; i++) vp = zoomByAtCentre(vp, 1.2, { width: 800, height: 600 });
    expect(vp.zoom).toBe(20);
    for (let i = 0; i < 200; i++) vp = zoomAt(vp, vp.zoom / 1.15, { x: 5, y: 5 });
    expect(vp.zoom).toBe(0.05);
    const pinch = pinchViewport({ distance: 10, midpoint: { x: 0, y: 0 }, viewport: { zoom: 1, panX: 0, panY: 0 } }, 1e6, { x: 0, y: 0 });
    expect(pinch.zoom).toBe(20);
  });

  it.each([
    ['ctrl + line delta zooms by e^(−0.12·dy)', { ctrlKey: true, deltaMode: 1, deltaY: 3 }, { kind: 'zoom', factor: Math.exp(-0.36) }],
    ['cmd + pixel delta zooms by e^(−0.008·dy)', { metaKey: true, deltaY: -100 }, { kind: 'zoom', factor: Math.exp(0.8) }],
    ['one line notch up zooms by exactly 1.15', { deltaMode: 1, deltaY: -3 }, { kind: 'zoom', factor: 1.15 }],
    ['one line notch down zooms by 1 ÷ 1.15', { deltaMode: 1, deltaY: 3 }, { kind: 'zoom', factor: 1 / 1.15 }],
    ['pixel deltas pan by the negated deltas', { deltaX: 4, deltaY: 30 }, { kind: 'pan', dx: -4, dy: -30 }],
    ['horizontal line delta pans', { deltaMode: 1, deltaX: 2, deltaY: 0 }, { kind: 'pan', dx: -2, dy: -0 }],
    ['shift turns a vertical delta into a horizontal pan', { deltaMode: 1, shiftKey: true, deltaY: 3 }, { kind: 'pan', dx: -3, dy: 0 }],
  ])('%s', (_name, input, expected) => {
    const action = wheel(input);
    expect(action.kind).toBe(expected.kind);
    if (action.kind === 'zoom' && 'factor' in expected) expect(action.factor).toBeCloseTo(expected.factor, 12);
    if (action.kind === 'pan') expect(action).toMatchObject(expected);
  });

  it('panning far away leaves 96..160 px of the page on screen', () => {
    const view = { width: 1000, height: 800 };
    const page = { width: 500, height: 400 };
    const far = clampPan({ zoom: 1, panX: -1e6, panY: 1e6 }, view, page);
    expect(far.panX + 500).toBe(160);
    expect(view.height - far.panY).toBe(160);
    const small = clampPan({ zoom: 1, panX: 1e6, panY: -1e6 }, { width: 300, height: 200 }, page);
    expect(300 - small.panX).toBe(96);
    expect(small.panY + 400).toBe(96);
  });

  it('reads zoom out as a percentage of the fit zoom', () => {
    expect(zoomReadout(0.75, 0.5)).toBe('150%');
  });
});
