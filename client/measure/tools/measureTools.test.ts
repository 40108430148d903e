import { beforeAll, describe, expect, it } from 'vitest';
import type { Calibration, MeasureEngine } from '../../core/engine/measure';
import { loadEngineForNode } from '../../core/engine/node';
import { fakeContext, pointer, type FakeContext } from '../../editor/tools/fakeToolContext';
import type { CanvasTool } from '../../editor/canvas/tool';
import { AreaTool } from './areaTool';
import { CalibrateTool } from './calibrateTool';
import { CountTool } from './countTool';
import { DynamicFillTool, FILL_MESSAGES, clampThreshold } from './dynamicFillTool';
import { LengthTool } from './lengthTool';
import type { CalibrationRequest, CountCategory, MeasureToolHost } from './measureToolHost';
import { translate } from '../../core/i18n/i18n';

let engine: MeasureEngine;
beforeAll(async () => {
  engine = (await loadEngineForNode()).measure;
});

const at = (pdfPointsPerMm: number): Calibration => ({
  pdfPointsPerMm,
  method: 'manual',
  calibratedAt: '',
  referencePoints: 0,
  referenceKnownMm: 0,
});

interface FakeHost extends MeasureToolHost {
  cal: Calibration | null;
  needed: number;
  requests: CalibrationRequest[];
  category: CountCategory;
  threshold: number;
}

function fakeHost(cal: Calibration | null = at(0.1)): FakeHost {
  const host: FakeHost = {
    cal,
    needed: 0,
    requests: [],
    category: { name: '기둥', colorId: 'blue' },
    threshold: 128,
    engine: () => engine,
    calibration: () => host.cal,
    onCalibrationNeeded: () => void host.needed++,
    onCalibrationInput: (request) => void host.requests.push(request),
    countCategory: () => host.category,
    fillThreshold: () => host.threshold,
  };
  return host;
}

const flat = () => fakeContext({ zoom: 1, panX: 0, panY: 0 });
const click = (tool: CanvasTool, context: FakeContext, x: number, y: number, button = 0) =>
  tool.onPointerDown?.({ ...pointer(x, y), button } as PointerEvent, context);

describe('calibrate tool', () => {
  it('two clicks report the line in page units and then ignore clicks until reset', () => {
    const host = fakeHost(null);
    const context = fakeContext({ zoom: 2, panX: 10, panY: 20 });
    const tool = new CalibrateTool(host);
    click(tool, context, 10, 20);
    click(tool, context, 210, 20);
    click(tool, context, 400, 400);
    expect(host.requests).toEqual([{ p1: { x: 0, y: 0 }, p2: { x: 100, y: 0 }, distance: 100, anchor: { x: 210, y: 20 } }]);
    expect(tool.awaitingInput).toBe(true);
    tool.reset();
    click(tool, context, 10, 20);
    expect(tool.awaitingInput).toBe(false);
  });

  it('the reported line makes the 0.1 pt/mm calibration labelled 1:28', () => {
    const host = fakeHost(null);
    const tool = new CalibrateTool(host);
    const context = flat();
    click(tool, context, 0, 0);
    click(tool, context, 60, 80);
    const { p1, p2 } = host.requests[0]!;
    const made = engine.makeManualCalibration(p1, p2, 1000);
    expect(made.pdfPointsPerMm).toBeCloseTo(0.1, 12);
    expect(engine.scaleLabel(made)).toBe('1:28');
  });
});

describe('calibration gate', () => {
  it.each([
    ['area', (h: MeasureToolHost) => new AreaTool(h)],
    ['length', (h: MeasureToolHost) => new LengthTool(h)],
    ['dynamic fill', (h: MeasureToolHost) => new DynamicFillTool(h)],
  ])('%s on an uncalibrated page measures nothing and asks for calibration', (_name, make) => {
    const host = fakeHost(null);
    const context = flat();
    const tool: CanvasTool = make(host);
    click(tool, context, 10, 10);
    tool.onPointerUp?.(pointer(300, 10), context);
    expect(host.needed).toBe(1);
    expect(context.added).toHaveLength(0);
  });

  it('the count tool needs no calibration', () => {
    const host = fakeHost(null);
    const context = flat();
    click(new CountTool(host), context, 10, 10);
    expect(context.added).toHaveLength(1);
  });
});

describe('area tool', () => {
  it('closes near the first vertex and measures the 1000 × 1000 square at 0.1 pt/mm', () => {
    const context = flat();
    const tool = new AreaTool(fakeHost(at(0.1)));
    for (const [x, y] of [
      [0, 0],
      [1000, 0],
      [1000, 1000],
      [0, 1000],
    ])
      click(tool, context, x!, y!);
    expect(context.added).toHaveLength(0);
    click(tool, context, 12, 10);
    const [made] = context.added;
    expect(made!.type).toBe('measurement');
    expect(made!.geometry).toEqual({
      type: 'polygon',
      points: [
        { x: 0, y: 0 },
        { x: 1000, y: 0 },
        { x: 1000, y: 1000 },
        { x: 0, y: 1000 },
      ],
    });
    expect(made!.label).toBe('100.000 ㎡');
    expect(made!.perimeter).toBeCloseTo(40_000, 6);
    expect(made!.thickness).toBe(0.24);
    expect(made!.volume).toBeCloseTo(24, 9);
    expect(made!.payload?.measurement).toMatchObject({ type: 'area', valueInSqm: 100, unit: 'sqm', thicknessInM: 0.24 });
    expect(made!.style).toEqual({ strokeColor: '#2563EB', fillColor: 'rgba(37,99,235,0.22)', strokeWidth: 1.75 });
  });

  it('a click near the first vertex with only two vertices is a third vertex', () => {
    const context = flat();
    const tool = new AreaTool(fakeHost());
    for (const [x, y] of [
      [0, 0],
      [300, 0],
      [5, 5],
      [300, 300],
      [2, 2],
    ])
      click(tool, context, x!, y!);
    expect(context.added[0]!.geometry.points).toHaveLength(4);
  });

  it.each([
    [2, '#D97706'],
    [12, '#2563EB'],
  ])('with %i polygon measurements in the editor the next one takes %s', (existing, colour) => {
    const context = flat();
    const tool = new AreaTool(fakeHost());
    const square = (dx: number) => [
      [dx, 0],
      [dx + 100, 0],
      [dx + 100, 100],
      [dx + 2, 2],
    ];
    for (let i = 0; i < existing; i++) for (const [x, y] of square(i * 150)) click(tool, context, x!, y!);
    context.added.length = 0;
    for (const [x, y] of square(5000)) click(tool, context, x!, y!);
    expect(context.added[0]!.style.strokeColor).toBe(colour);
  });
});

describe('length tool', () => {
  it('a 1500-unit drag at 2 pt/mm is 750 mm labelled 0.750 m; a 4 px drag is dropped', () => {
    const context = flat();
    const tool = new LengthTool(fakeHost(at(2)));
    tool.onPointerDown(pointer(0, 0), context);
    tool.onPointerMove(pointer(2, 3), context);
    tool.onPointerUp(pointer(2, 3), context);
    expect(context.added).toHaveLength(0);
    tool.onPointerDown(pointer(100, 100), context);
    tool.onPointerMove(pointer(1600, 100), context);
    tool.onPointerUp(pointer(1600, 100), context);
    const [made] = context.added;
    expect(made!.type).toBe('dimension');
    expect(made!.geometry).toEqual({
      type: 'line',
      points: [
        { x: 100, y: 100 },
        { x: 1600, y: 100 },
      ],
    });
    expect(made!.label).toBe('0.750 m');
    expect(made!.payload?.measurement).toMatchObject({ type: 'length', valueInMm: 750, unit: 'm' });
    expect(made!.style).toEqual({ strokeColor: '#2563EB', strokeWidth: 2 });
  });
});

describe('count tool', () => {
  it('numbers markers per category over the whole editor: existing count + 1', () => {
    const host = fakeHost(null);
    const context = flat();
    const tool = new CountTool(host);
    click(tool, context, 10, 10);
    click(tool, context, 20, 10);
    context.annotations[1]!.pageIndex = 1;
    click(tool, context, 30, 10);
    expect(context.added.map((a) => a.label)).toEqual(['기둥 1', '기둥 2', '기둥 3']);
    context.annotations.splice(1, 1);
    click(tool, context, 40, 10);
    expect(context.added[3]!.label).toBe('기둥 3');
    host.category = { name: ' 조명 ', colorId: 'amber' };
    click(tool, context, 50, 10);
    const light = context.added[4]!;
    expect(light).toMatchObject({
      label: '조명 1',
      subject: '조명',
      countSubject: '조명',
      style: { strokeColor: '#D97706', fillColor: '#D97706', strokeWidth: 2 },
    });
    expect(light.payload).toEqual({ measurement: { type: 'count', count: 1 }, countOrdinal: 1 });
  });

  it('ignores other buttons and names a blank category "카운트"', () => {
    const host = fakeHost(null);
    host.category = { name: '  ', colorId: 'teal' };
    const context = flat();
    const tool = new CountTool(host);
    click(tool, context, 10, 10, 2);
    click(tool, context, 10, 10);
    expect(context.added.map((a) => a.label)).toEqual(['카운트 1']);
  });
});

describe('dynamic fill tool', () => {
  // A white page with a closed black frame from (10,10) to (29,29) and a gap-free border.
  function page(open = false): ImageData {
    const width = 40;
    const height = 40;
    const data = new Uint8ClampedArray(width * height * 4).fill(255);
    const ink = (x: number, y: number) => data.fill(0, (y * width + x) * 4, (y * width + x) * 4 + 3);
    for (let i = 10; i < 30; i++) {
      ink(i, 10);
      ink(i, 29);
      ink(10, i);
      if (!open || i < 15 || i > 20) ink(29, i);
    }
    // A pocket of three pixels inside the room's top-left corner: too small to outline.
    for (const [x, y] of [
      [12, 12],
      [13, 12],
      [14, 12],
      [15, 12],
      [16, 12],
      [12, 13],
      [16, 13],
      [12, 14],
      [13, 14],
      [14, 14],
      [15, 14],
      [16, 14],
    ])
      ink(x!, y!);
    return { data, width, height, colorSpace: 'srgb' } as ImageData;
  }

  function withPage(context: FakeContext, image: ImageData | null, scale: number): string[] {
    const hints: string[] = [];
    Object.assign(context, { getPageImageData: () => image, pageRenderScale: scale, onStatusHint: (t: string) => hints.push(t) });
    return hints;
  }

  it('measures the enclosed region and reports it', () => {
    const context = flat();
    const hints = withPage(context, page(), 1);
    const tool = new DynamicFillTool(fakeHost(at(1)));
    click(tool, context, 20, 20);
    const [made] = context.added;
    expect(made!.type).toBe('measurement');
    expect(made!.geometry.type).toBe('polygon');
    // The inside of the frame is 18 × 18 pixels; the traced outline runs through pixel centres.
    expect((made!.payload!.measurement as { valueInSqm: number }).valueInSqm * 1e6).toBeGreaterThan(250);
    expect(hints).toEqual([`영역 자동 산출 완료 — ${made!.label}`]);
    tool.reset();
  });

  it.each([
    ['no page bitmap yet', null, [20, 20], FILL_MESSAGES.noImage],
    ['a click outside the page', page(), [60, 20], FILL_MESSAGES.seedOutside],
    ['a click on the boundary', page(), [10, 20], FILL_MESSAGES.seedOnBoundary],
    ['a region open to the page edge', page(true), [20, 20], FILL_MESSAGES.openRegion],
    ['a region too small to outline', page(), [14, 13], FILL_MESSAGES.regionTooSmall],
  ] as const)('%s creates nothing and says why', (_name, image, [x, y], message) => {
    const context = flat();
    const hints = withPage(context, image, 1);
    const tool = new DynamicFillTool(fakeHost(at(1)));
    click(tool, context, x, y);
    expect(context.added).toHaveLength(0);
    expect(hints).toEqual([translate('ko', message)]);
    tool.reset();
  });

  it.each([
    [0, 1],
    [128, 128],
    [300, 254],
  ])('threshold %i is used as %i', (value, used) => expect(clampThreshold(value)).toBe(used));
});
