import { describe, expect, it } from 'vitest';
import { arrowheadTriangle, cloudPath, polygonPath } from './vectorPaths';
import { flattenPath, symbolStrokes } from './symbolStrokes';
import { exportStyle } from './exportStyle';
import { markup, box } from '../editor/kernels/testAnnotations';

/** The arcs of a cloud path: radius and sweep flag of each "A" command. */
function arcs(path: string): { r: string; sweep: string }[] {
  return [...path.matchAll(/A (\S+) \S+ 0 0 (\d)/g)].map((m) => ({ r: m[1]!, sweep: m[2]! }));
}

describe('export paths', () => {
  it('writes polygons with integers where integral and 3 decimals otherwise', () => {
    expect(
      polygonPath([
        { x: 0, y: 0 },
        { x: 10.5, y: 0 },
        { x: 10, y: 1 / 3 },
      ]),
    ).toBe('M 0 0 L 10.500 0 L 10 0.333 Z');
  });

  it('splits a 100 × 40 cloud into 6 and 3 outward arcs per edge', () => {
    const path = cloudPath(box(0, 0, 100, 40));
    const all = arcs(path);
    expect(all.map((a) => a.r)).toEqual([...Array(6).fill('8.333'), ...Array(3).fill('6.667'), ...Array(6).fill('8.333'), ...Array(3).fill('6.667')]);
    // Clockwise vertex order in a y-down page: every arc bulges away from the centre with the same flag.
    expect(new Set(all.map((a) => a.sweep))).toEqual(new Set(['1']));
    expect(new Set(arcs(cloudPath([...box(0, 0, 100, 40)].reverse())).map((a) => a.sweep))).toEqual(new Set(['0']));
    expect(path.endsWith('Z')).toBe(true);
  });

  it('gives a zero-length arrow a finite head', () => {
    const head = arrowheadTriangle({ x: 5, y: 5 }, { x: 5, y: 5 });
    expect(head.flatMap((p) => [p.x, p.y]).every(Number.isFinite)).toBe(true);
    expect(arrowheadTriangle({ x: 0, y: 0 }, { x: 20, y: 0 })).toEqual([
      { x: 20, y: 0 },
      { x: 10, y: 5 },
      { x: 10, y: -5 },
    ]);
  });
});

describe('symbol strokes', () => {
  it('flattens arcs into 16 points ending at the end point, and closes with Z', () => {
    const points = flattenPath('M10 10 A80 80 0 0 1 90 90');
    expect(points).toHaveLength(17);
    expect(points[16]).toEqual({ x: 90, y: 90 });
    // A radius too small for the chord is scaled up: the arc still reaches its end.
    expect(flattenPath('M0 0 A1 1 0 0 1 10 0').at(-1)).toEqual({ x: 10, y: 0 });
    expect(flattenPath('m 0 0 10 0 v 10 h -10 z').at(-1)).toEqual({ x: 0, y: 0 });
    expect(flattenPath('M0 0 Q 5 5 10 10 L 20 0')).toEqual([
      { x: 0, y: 0 },
      { x: 20, y: 0 },
    ]);
  });

  it('maps the 100 × 100 box onto the markup and skips incomplete elements', () => {
    const strokes = symbolStrokes('<rect x="0" y="0" width="50" height="50" stroke-width="2"/><line x1="0" y1="0" x2="100"/><circle r="3"/>', {
      x: 100,
      y: 200,
      width: 200,
      height: 100,
    });
    expect(strokes).toHaveLength(4);
    expect(strokes[0]).toEqual({ from: { x: 100, y: 200 }, to: { x: 200, y: 200 }, width: 3 });
  });
});

describe('export style', () => {
  const looks = new Map([
    ['approved', { color: '#0e9f6e', fillAlpha: 0.12 }],
    ['none', { color: null, fillAlpha: 0 }],
  ]);
  const base = (extra = {}) => markup('rect', 'rect', box(0, 0, 1, 1), extra);
  it.each([
    [
      'own style with fillOpacity and opacity',
      base({ style: { strokeColor: '#ff0000', fillColor: '#00ff00', fillOpacity: 0.5, opacity: 0.5 } }),
      [1, 0, 0],
      0.5,
      0.25,
    ],
    [
      'review status over everything, fillOpacity ignored',
      base({ reviewStatus: 'approved', style: { fillOpacity: 1 }, payload: { kind: 'collab', authorColor: '#ff0000' } }),
      [14 / 255, 159 / 255, 110 / 255],
      1,
      0.12,
    ],
    ['collaborator colour', base({ payload: { kind: 'collab', authorColor: 'rgb(255,0,0)' } }), [1, 0, 0], 1, 0.1],
    ['accepted AI', base({ source: 'ai', status: 'accepted' }), [139 / 255, 92 / 255, 246 / 255], 1, 0.08],
    ['unreadable stroke', base({ style: { strokeColor: 'red' } }), [0.23, 0.51, 0.96], 1, 0.1],
  ])('%s', (_name, a, stroke, strokeAlpha, fillAlpha) => {
    const s = exportStyle(a, looks);
    expect([s.stroke.color.r, s.stroke.color.g, s.stroke.color.b]).toEqual(stroke);
    expect(s.stroke.alpha).toBeCloseTo(strokeAlpha);
    expect(s.fill?.alpha).toBeCloseTo(fillAlpha);
  });

  it('gives placed symbols no default fill and width 1', () => {
    const s = exportStyle(base({ payload: { kind: 'ks-symbol', svgBody: '' } }), looks);
    expect(s.fill).toBeNull();
    expect(s.width).toBe(1);
  });
});
