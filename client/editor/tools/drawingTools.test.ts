import { describe, expect, it } from 'vitest';
import { highlightTool, ovalTool, rectTool } from './boxDragTool';
import { ArrowTool } from './arrowTool';
import { CloudTool, PolylineTool } from './vertexTool';
import { CalloutTool, TextTool } from './textTools';
import { SymbolStampTool, UNCALIBRATED_SYMBOL_PX } from './symbolStampTool';
import { KS_SYMBOLS } from './symbols';
import { fakeContext, pointer } from './fakeToolContext';
import type { CanvasTool } from '../canvas/tool';

function drag(tool: CanvasTool, context: ReturnType<typeof fakeContext>, from: [number, number], to: [number, number], shiftKey = false) {
  tool.onPointerDown?.(pointer(...from), context);
  tool.onPointerMove?.(pointer(...to, { shiftKey }), context);
  tool.onPointerUp?.(pointer(...to, { shiftKey }), context);
}

describe('box tools', () => {
  it.each([
    ['rect 4 × 50 is dropped', rectTool, [100, 100], [104, 150], 0],
    ['rect 5 × 5 is made', rectTool, [100, 100], [105, 105], 1],
    ['ellipse 50 × 4 is dropped', ovalTool, [100, 100], [150, 104], 0],
    ['highlight 20 × 20 is made', highlightTool, [100, 100], [120, 120], 1],
  ] as const)('%s', (_name, make, from, to, count) => {
    const context = fakeContext();
    drag(make(), context, [...from], [...to]);
    expect(context.added).toHaveLength(count);
  });

  it('makes a rect in page units with its corners and default style', () => {
    const context = fakeContext({ zoom: 2, panX: 10, panY: 20 });
    drag(rectTool(), context, [110, 220], [30, 60]);
    const [made] = context.added;
    expect(made!.geometry).toEqual({
      type: 'rect',
      points: [
        { x: 10, y: 20 },
        { x: 50, y: 20 },
        { x: 50, y: 100 },
        { x: 10, y: 100 },
      ],
    });
    expect(made!.style).toEqual({ strokeColor: '#2563EB', fillColor: 'rgba(37,99,235,0.1)', strokeWidth: 1.5 });
    expect(made!.source).toBe('user');
    expect(made!.status).toBe('active');
  });

  it('Shift dragging up and left makes a square extending up and left', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    drag(rectTool(), context, [200, 200], [150, 180], true);
    const xs = context.added[0]!.geometry.points.map((p) => p.x);
    const ys = context.added[0]!.geometry.points.map((p) => p.y);
    expect([Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)]).toEqual([150, 200, 150, 200]);
  });

  it('with Shift and a markup vertex nearby the snapped point wins over the square', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    drag(rectTool(), context, [300, 300], [340, 320]);
    drag(rectTool(), context, [100, 100], [338, 298], true);
    const second = context.added[1]!.geometry.points;
    expect(second[2]).toEqual({ x: 340, y: 300 });
  });
});

describe('arrow', () => {
  it.each([
    [5, 0],
    [6, 1],
  ])('a %i px arrow gives %i markups, head at the release point', (length, count) => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    drag(new ArrowTool(), context, [100, 100], [100 + length, 100]);
    expect(context.added).toHaveLength(count);
    if (count) expect(context.added[0]!.geometry.points[1]).toEqual({ x: 100 + length, y: 100 });
  });
});

describe('polyline and cloud', () => {
  const press = (tool: CanvasTool, context: ReturnType<typeof fakeContext>, x: number, y: number, soon = false) =>
    tool.onPointerDown?.(pointer(x, y, { soon }), context);

  it('a double press adds the point then finishes', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    const tool = new PolylineTool();
    press(tool, context, 0, 0);
    press(tool, context, 100, 0);
    press(tool, context, 100, 100, true);
    expect(context.added).toHaveLength(0);
    press(tool, context, 100, 100, true);
    expect(context.added[0]!.geometry.points).toEqual([
      { x: 0, y: 0 },
      { x: 100, y: 0 },
      { x: 100, y: 100 },
    ]);
  });

  it('a press within 6 px of the last vertex finishes without adding; one vertex is dropped', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    const tool = new PolylineTool();
    press(tool, context, 0, 0);
    press(tool, context, 50, 0);
    press(tool, context, 54, 3);
    expect(context.added[0]!.geometry.points).toHaveLength(2);
    press(tool, context, 300, 300);
    press(tool, context, 302, 300);
    expect(context.added).toHaveLength(1);
  });

  it('a cloud closed near its first vertex keeps that press out', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    const tool = new CloudTool();
    for (const [x, y] of [
      [0, 0],
      [100, 0],
      [100, 100],
      [15, 10],
    ])
      press(tool, context, x!, y!);
    expect(context.added[0]!.geometry).toEqual({
      type: 'polygon',
      points: [
        { x: 0, y: 0 },
        { x: 100, y: 0 },
        { x: 100, y: 100 },
      ],
    });
    expect(context.added[0]!.type).toBe('cloud');
  });

  it('a cloud double-pressed at two vertices is dropped', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    const tool = new CloudTool();
    press(tool, context, 0, 0);
    press(tool, context, 100, 0);
    press(tool, context, 100, 0, true);
    expect(context.added).toHaveLength(0);
  });
});

describe('text, callout and symbol', () => {
  it('text opens the editor 2 px right and round(size × 1.2) + 2 px up', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    new TextTool().onPointerDown(pointer(100, 100), context);
    expect(context.textInputs[0]).toEqual({ client: { x: 102, y: 81 }, page: { x: 100, y: 100 }, fontSize: 14 });
  });

  it.each([
    ['a click puts the box 24 px right of and 56 px above the tip', [200, 200], { x: 224, y: 144 }],
    ['a drag puts its left edge at the release, centred vertically', [300, 260], { x: 300, y: 236 }],
  ] as const)('%s', (_name, release, topLeft) => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    drag(new CalloutTool(), context, [200, 200], [...release]);
    const input = context.calloutInputs[0]!;
    expect(input.tip).toEqual({ x: 200, y: 200 });
    expect(input.topLeft).toEqual(topLeft);
    expect(input.bottomRight).toEqual({ x: topLeft.x + 140, y: topLeft.y + 48 });
  });

  it('an uncalibrated symbol is 60 screen px square and carries its drawing', () => {
    const context = fakeContext({ zoom: 3, panX: 0, panY: 0 });
    const tool = new SymbolStampTool();
    tool.onPointerDown(pointer(300, 300), context);
    expect(context.added).toHaveLength(0);
    tool.arm(KS_SYMBOLS[0]!, context);
    tool.onPointerDown(pointer(300, 300), context);
    const [made] = context.added;
    const xs = made!.geometry.points.map((p) => p.x);
    expect((Math.max(...xs) - Math.min(...xs)) * 3).toBeCloseTo(UNCALIBRATED_SYMBOL_PX);
    expect(made!.payload).toMatchObject({ kind: 'ks-symbol', symbolId: 'door-single-swing', name: '외여닫이문' });
  });

  it('a calibrated symbol takes its nominal size', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    const tool = new SymbolStampTool();
    tool.pdfPointsPerMm = () => 0.01;
    tool.arm(KS_SYMBOLS[0]!, context);
    tool.onPointerDown(pointer(300, 300), context);
    const xs = context.added[0]!.geometry.points.map((p) => p.x);
    const ys = context.added[0]!.geometry.points.map((p) => p.y);
    expect(Math.max(...xs) - Math.min(...xs)).toBeCloseTo(9);
    expect(Math.max(...ys) - Math.min(...ys)).toBeCloseTo(21);
  });
});
