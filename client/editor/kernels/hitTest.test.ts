import { describe, expect, it } from 'vitest';
import { hitTest } from './hitTest';
import { box, markup } from './testAnnotations';
import { nextInCycle } from './clickCycle';

const filledRect = markup('rect', 'rect', box(0, 0, 100, 100), { id: 'rect', style: { fillColor: 'rgba(37,99,235,0.1)' } });
const unfilledCloud = markup('cloud', 'polygon', box(200, 0, 100, 100), { id: 'cloud', style: { fillColor: 'rgba(0,0,0,0)' } });
const line = markup(
  'polyline',
  'line',
  [
    { x: -10, y: 50 },
    { x: 110, y: 50 },
  ],
  { id: 'line' },
);
const opaque = markup('rect', 'rect', box(400, 0, 100, 100), { id: 'opaque', style: { fillColor: '#ff0000' } });
const ellipse = markup('oval', 'ellipse', box(0, 200, 100, 50), { id: 'oval', style: { fillColor: 'rgba(0,0,0,0)' } });
const text = markup('text', 'point', [{ x: 300, y: 300 }], { id: 'text', label: 'A' });
const callout = markup(
  'callout',
  'polygon',
  [
    { x: 500, y: 300 },
    { x: 600, y: 250 },
    { x: 700, y: 300 },
  ],
  { id: 'callout' },
);
const rejected = markup('rect', 'rect', box(0, 0, 100, 100), { id: 'gone', status: 'rejected', style: { fillColor: '#000' } });

// Draw order: the line lies over the rectangle.
const page = [rejected, filledRect, unfilledCloud, line, opaque, ellipse, text, callout];

describe('hitTest', () => {
  it.each([
    ['inside an unfilled cloud selects nothing', { x: 250, y: 50 }, []],
    ['on the cloud outline selects it', { x: 200, y: 50 }, ['cloud']],
    ['a line over a translucent rect comes first', { x: 50, y: 51 }, ['line', 'rect']],
    ['translucent inside alone', { x: 50, y: 20 }, ['rect']],
    ['an opaque fill counts as outline', { x: 450, y: 50 }, ['opaque']],
    ['ellipse outline at its right end', { x: 102, y: 225 }, ['oval']],
    ['inside an unfilled ellipse misses', { x: 50, y: 225 }, []],
    ['a text point has 8 extra units', { x: 312, y: 300 }, ['text']],
    ['inside the callout box', { x: 650, y: 280 }, ['callout']],
    ['on the callout leader', { x: 550, y: 288 }, ['callout']],
    ['outside everything', { x: 1000, y: 1000 }, []],
  ])('%s', (_name, p, expected) => {
    expect(hitTest(page, p, 6)).toEqual(expected);
  });

  it('uses a visible review status fill before the style', () => {
    const reviewed = markup('rect', 'rect', box(0, 0, 10, 10), { id: 'r', reviewStatus: 'approved', style: { fillColor: 'rgba(0,0,0,0)' } });
    const reviews = new Map([['approved', { color: '#16a34a', fillAlpha: 0.2 }]]);
    expect(hitTest([reviewed], { x: 5, y: 5 }, 1, reviews)).toEqual(['r']);
    expect(hitTest([reviewed], { x: 5, y: 5 }, 1)).toEqual([]);
  });

  it('cycles through three stacked markups and wraps to the top', () => {
    const stack = ['a', 'b', 'c'].map((id) => markup('rect', 'rect', box(0, 0, 50, 50), { id, style: { fillColor: 'rgba(0,0,0,0.2)' } }));
    const hits = hitTest(stack, { x: 25, y: 25 }, 1);
    expect(hits).toEqual(['c', 'b', 'a']);
    const walk = [hits[0]!];
    for (let i = 0; i < 3; i++) walk.push(nextInCycle(hits, walk[walk.length - 1]!)!);
    expect(walk).toEqual(['c', 'b', 'a', 'c']);
  });
});
