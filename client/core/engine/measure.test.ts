import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Engine } from './engine';
import type { Calibration, MeasureEngine, TakeoffAnnotationInput } from './measure';
import { loadEngineForNode } from './node';
import type { RawEngineFactory } from './rawModule';

let measure: MeasureEngine;

beforeAll(async () => {
  const engine: Engine = await loadEngineForNode();
  measure = engine.measure;
});

const square = [
  { x: 0, y: 0 },
  { x: 1000, y: 0 },
  { x: 1000, y: 1000 },
  { x: 0, y: 1000 },
];

function at(pdfPointsPerMm: number): Calibration {
  return { pdfPointsPerMm, method: 'manual', calibratedAt: '', referencePoints: 0, referenceKnownMm: 0 };
}

describe('calibration', () => {
  it('makes manual and standard calibrations with their labels', () => {
    const manual = measure.makeManualCalibration({ x: 0, y: 0 }, { x: 100, y: 0 }, 1000, '2026-01-01T00:00:00.000Z');
    expect(manual).toEqual({
      pdfPointsPerMm: 0.1,
      method: 'manual',
      calibratedAt: '2026-01-01T00:00:00.000Z',
      referencePoints: 100,
      referenceKnownMm: 1000,
    });
    expect(measure.scaleLabel(manual)).toBe('1:28');
    const standard = measure.calibrationFromStandardScale('1:100');
    expect(standard.pdfPointsPerMm).toBe(0.028344671201814057);
    expect(standard.method).toBe('auto');
    expect(Number.isNaN(Date.parse(standard.calibratedAt))).toBe(false);
    expect(measure.scaleLabel(standard)).toBe('1:100');
    expect(measure.scaleLabel(null)).toBe('—');
    expect(measure.scaleRatio(undefined)).toBe(0);
    expect(measure.standardScales().map((scale) => scale.key)).toEqual(['1:1', '1:10', '1:20', '1:50', '1:100', '1:200', '1:500', '1:1000']);
  });

  it('reports refusals as errors with their messages', () => {
    expect(() => measure.makeManualCalibration({ x: 5, y: 5 }, { x: 5, y: 5 }, 1000)).toThrow('Calibration line has zero length');
    expect(() => measure.makeManualCalibration({ x: 0, y: 0 }, { x: 5, y: 5 }, 0)).toThrow('Known length must be positive');
    expect(() => measure.calibrationFromStandardScale('1:75')).toThrow('Unknown scale: 1:75');
  });

  it('reads detected scales, sheet summaries and per-page calibrations', () => {
    expect(measure.parseDetectedScale('S=1:1,000')).toBe('1:1000');
    expect(measure.parseDetectedScale('1/75')).toBe('1:50');
    expect(measure.parseDetectedScale('없음')).toBeNull();
    expect(measure.sheetScaleSummary({ 0: at(0.028344671201814057), 1: at(0.056689342403628114) })).toEqual({ firstLabel: '1:100', distinct: 2 });
    expect(measure.sheetScaleSummary(null)).toEqual({ firstLabel: '', distinct: 0 });
    const calibrations = { 'f0:0': at(0.1), 'page-1': at(0.2) };
    expect(measure.calibrationFor(calibrations, undefined, 1)?.pdfPointsPerMm).toBe(0.2);
    expect(measure.calibrationFor(calibrations, 'f1', 0)).toBeNull();
  });
});

describe('measurement', () => {
  it('measures the worked examples', () => {
    const area = measure.measureArea(square, at(0.1), 'sqm', 0.24);
    expect(area?.displayValue).toBe('100.000 ㎡');
    expect(area?.perimeterInMm).toBeCloseTo(40_000, 9);
    expect(area?.volumeInM3).toBeCloseTo(24, 12);
    expect(measure.measureArea(square, at(0.1), 'pyeong')?.displayValue).toBe('30.25 평');
    expect(measure.measureArea(square, at(0.1))?.thicknessInM).toBeUndefined();
    expect(measure.toDisplayArea(100, 'pyeong')).toEqual({ value: 100 / 3.30579, unit: '평' });
    expect(measure.toDisplayArea(100, 'sqm')).toEqual({ value: 100, unit: '㎡' });
    expect(measure.volumeOf(100, -1)).toBe(0);
    const length = measure.measureLength(
      [
        { x: 0, y: 0 },
        { x: 1500, y: 0 },
      ],
      at(2),
    );
    expect(length).toMatchObject({ type: 'length', valueInMm: 750, displayValue: '0.750 m', unit: 'm' });
    expect(measure.measureLength(square, null)).toBeNull();
    expect(measure.formatQuantity(1234.5, false)).toBe('1,234.50');
    expect(measure.formatQuantity(null, false)).toBe('—');
    expect(measure.formatMoney(37_812.44)).toBe('₩37,812');
  });
});

// The same annotations as the native CSV test, as the client holds them.
const sample: TakeoffAnnotationInput[] = [
  {
    id: 'a1',
    type: 'measurement',
    source: 'user',
    status: 'active',
    subject: '슬래브',
    label: '1층 "A" 구역, 거실',
    unitPrice: 10_000,
    style: { strokeColor: '#2563EB' },
    geometry: { type: 'polygon', points: square },
    payload: { measurement: { type: 'area', valueInSqm: 12.5, perimeterInMm: 40_000, thicknessInM: 0.24, volumeInM3: 3 } },
  },
  {
    id: 'c1',
    type: 'measurement',
    source: 'user',
    status: 'active',
    subject: '=HYPERLINK("http://x")',
    unitPrice: 1_500_000.4,
    reviewStatus: 'approved',
    geometry: { type: 'point', points: [{ x: 5, y: 5 }] },
    payload: { measurement: { type: 'count' } },
  },
  {
    id: 'l1',
    type: 'dimension',
    source: 'user',
    status: 'active',
    subject: '슬래브',
    pageIndex: 2,
    geometry: {
      type: 'line',
      points: [
        { x: 0, y: 0 },
        { x: 1500, y: 0 },
      ],
    },
  },
  {
    id: 'a2',
    type: 'measurement',
    source: 'user',
    status: 'accepted',
    subject: '슬래브',
    layer: '-구조',
    geometry: { type: 'polygon', points: square },
    payload: { measurement: { type: 'area', valueInSqm: 3.3, perimeterInMm: 40_000, thicknessInM: 0.24, volumeInM3: 3.3 * 0.24 } },
  },
];

describe('take-off', () => {
  it('writes the same CSV bytes as the native engine, in either area unit', () => {
    const fixture = readFileSync(new URL('../../../engine/tests/fixtures/takeoff_grouped.csv', import.meta.url), 'utf8');
    for (const unit of ['sqm', 'pyeong'] as const) {
      const table = measure.takeoff(sample, {}, unit);
      expect(table.csv(table.rows, { grouped: true })).toBe(fixture);
      table.dispose();
    }
  });

  it('keeps amounts in the base unit and sums groups, totals and the legend', () => {
    const table = measure.takeoff(sample, {}, 'pyeong');
    const rows = table.rows;
    expect(rows[0]).toMatchObject({ index: 1, unit: '평', baseValue: 12.5, amount: 125_000, kind: 'area', perimeter: 40 });
    expect(measure.formatQuantity(rows[0]?.measureValue ?? null, false)).toBe('3.78');
    expect(rows[2]).toMatchObject({ measureValue: null, uncalibrated: true, label: '측정-길이', pageIndex: 2 });

    const summary = table.summary();
    expect(summary.groups.map((group) => [group.subject, group.rows])).toEqual([
      ['슬래브', [0, 2, 3]],
      ['=HYPERLINK("http://x")', [1]],
    ]);
    expect(summary.totals).toMatchObject({ count: 1, amount: 1_625_000.4, hasAmount: true, rowCount: 4 });
    expect(summary.legend[0]).toMatchObject({ subject: '슬래브', color: '#2563EB' });
    expect(summary.legend[0]?.area).toBeCloseTo((12.5 + 3.3) / 3.30579, 12);

    // A filtered, re-sorted view: the count row first, then the first slab.
    const shown = [rows[1]!, rows[0]!];
    expect(table.summary(shown).groups.map((group) => group.subject)).toEqual(['=HYPERLINK("http://x")', '슬래브']);
    const flat = table.csv(shown, { grouped: false }).split('\r\n');
    expect(flat.slice(1, 3).map((line) => line.split(',')[0])).toEqual(['2', '1']);
    expect(flat.at(-1)).toBe('총 마크업 수,2 개');

    const foreign = { ...rows[0]!, id: 'elsewhere' };
    expect(() => table.summary([foreign])).toThrow('is not from this take-off table');
    table.dispose();
    expect(() => table.summary()).toThrow('already disposed');
  });

  it('converts unmeasured annotations with their own file page calibration', () => {
    const annotation = (id: string, fileId: string, pageIndex: number): TakeoffAnnotationInput => ({
      id,
      type: 'measurement',
      fileId,
      pageIndex,
      geometry: { type: 'polygon', points: square },
    });
    const table = measure.takeoff([annotation('x', 'f0', 0), annotation('y', 'f1', 0)], { 'f0:0': at(0.1), 'f1:0': at(0.2) }, 'sqm');
    expect(table.rows.map((row) => row.measureValue)).toEqual([expect.closeTo(100, 9), expect.closeTo(25, 9)]);
  });

  it('reads annotation text in any script and escapes it back exactly', () => {
    const label = 'Ünïcödé "인용" \\ tab\tline\n😀';
    const table = measure.takeoff([{ id: 'q', type: 'text', label, subject: '주석' }], {}, 'sqm');
    expect(table.rows[0]).toMatchObject({ label, measureValue: null, author: null, visibility: 'private' });
    table.dispose();

    const stamp: TakeoffAnnotationInput = {
      id: 's',
      type: 'rect',
      unitPrice: 2,
      payload: { kind: 'ks-symbol', symbol: { svgBody: '<path d="M0 0"/>'.repeat(500) } },
    };
    const stamps = measure.takeoff([stamp], {}, 'sqm');
    expect(stamps.rows[0]).toMatchObject({ kind: 'symbol', measureValue: 1, unit: '개', amount: 2, subject: '심볼' });
    stamps.dispose();
  });

  it('gives the rows the JSON form gave, odd fields included', async () => {
    const dir = new URL('../../../build/wasm/engine-js/', import.meta.url);
    const factory = createRequire(import.meta.url)(new URL('engine.node.cjs', dir).pathname) as RawEngineFactory;
    const raw = await factory({ wasmBinary: readFileSync(new URL('engine.node.wasm', dir)) });
    const odd = [
      ...sample,
      // Wrong types read as absent; non-finite numbers as null; -0 as 0.
      {
        id: 'w1',
        type: 'measurement',
        pageIndex: '2',
        label: 7,
        unitPrice: -0,
        subject: null,
        style: [],
        geometry: { type: 'polygon', points: [{ x: 0 }, 5, { x: Infinity, y: 2 }] },
      },
      { id: 'w2', type: 'dimension', pageIndex: 1.9, unitPrice: Number.NaN, geometry: { type: 'line', points: 'none' }, payload: { measurement: [] } },
      {
        id: 'w3',
        type: 'measurement',
        fileId: 'f1',
        visibility: 'published',
        author: '김철수',
        payload: { authorId: 'u2', measurement: { type: 'count' } },
        geometry: { type: 'point', points: [{ x: 1, y: 1 }] },
      },
      { id: 'w4', type: 'rect', payload: { symbolId: 'ks-1' }, reviewStatus: 'inReview', layer: '', style: { fillColor: '#FF0000' } },
      {
        id: '😀 이모지',
        type: 'measurement',
        subject: 'ß😀',
        label: '',
        geometry: null,
        payload: { measurement: { type: 'area', valueInSqm: 1e-7, perimeterInMm: Infinity } },
      },
      {
        id: 'w6',
        type: 'measurement',
        pageIndex: 3,
        geometry: { type: 'polygon', points: square },
        thickness: 0.3,
        payload: { measurement: { type: 'area', thicknessInM: 0.2 } },
      },
    ] as unknown as TakeoffAnnotationInput[];
    const calibrations = { 'f0:3': at(0.1), 'f0:0': at(0.5) };
    for (const unit of ['sqm', 'pyeong'] as const) {
      const json = new raw.MeasureTakeoffTable();
      const expected = JSON.parse(json.deriveJson(JSON.stringify(odd), JSON.stringify(calibrations), unit)).ok;
      json.delete();
      const table = measure.takeoff(odd, calibrations, unit);
      expect(table.rows).toEqual(expected);
      table.dispose();
    }
    // A lone surrogate used to fail the whole list; it now reads as U+FFFD, as TextEncoder writes it,
    // also when the next field starts with the other half.
    const lone = measure.takeoff(
      [
        { id: 'a', type: 'text', label: 'b\uD800', subject: '\uDC00c' },
        { id: 'd', type: 'text', label: 'ok' },
      ],
      {},
      'sqm',
    );
    expect(lone.rows.map((row) => [row.id, row.label, row.subject])).toEqual([
      ['a', 'b\uFFFD', '\uFFFDc'],
      ['d', 'ok', '주석'],
    ]);
    lone.dispose();
  });

  it('reads a replaced record afresh and an unchanged one from what the engine kept', () => {
    const first = measure.takeoff(sample, {}, 'sqm');
    const replaced = { ...sample[0]!, label: '바뀐 라벨', unitPrice: 20_000 };
    const again = measure.takeoff([sample[2]!, replaced, sample[0]!], {}, 'sqm');
    expect(again.rows.map((row) => [row.index, row.id, row.label, row.amount])).toEqual([
      [1, 'l1', '측정-길이', null],
      [2, 'a1', '바뀐 라벨', 250_000],
      [3, 'a1', '1층 "A" 구역, 거실', 125_000],
    ]);
    expect(again.rows[2]).toEqual({ ...first.rows[0], index: 3 });
    first.dispose();
    again.dispose();
  });

  it('names the file by the local date', () => {
    expect(measure.takeoffCsvFileName(new Date(2026, 2, 7, 23, 59))).toBe('물량산출_20260307.csv');
  });

  it('writes other exports as CSV documents with quoting and formula guards', () => {
    expect(
      measure.csvDocument([
        ['번호', '제목'],
        ['1', '균열, "A" 구역'],
        ['2', '=HYPERLINK("x")'],
        ['3', '@SUM'],
      ]),
    ).toBe('번호,제목\r\n1,"균열, ""A"" 구역"\r\n2,"\'=HYPERLINK(""x"")"\r\n3,\'@SUM');
  });
});

describe('automatic fill', () => {
  function room(width: number, height: number): Uint8ClampedArray {
    const data = new Uint8ClampedArray(width * height * 4).fill(255);
    const wall = (x: number, y: number) => data.fill(0, (y * width + x) * 4, (y * width + x) * 4 + 3);
    for (let x = 5; x <= 34; x += 1) {
      wall(x, 5);
      wall(x, 24);
    }
    for (let y = 5; y <= 24; y += 1) {
      wall(5, y);
      wall(34, y);
    }
    return data;
  }

  it('outlines an enclosed room in page units from a bitmap in the engine heap', () => {
    const snapshot = measure.createFillSnapshot({ data: room(40, 30), width: 40, height: 30 });
    try {
      const result = snapshot.fill({ x: 5, y: 5 }, 2);
      expect(result.status).toBe('filled');
      expect(result.filledPixels).toBe(28 * 18);
      expect(result.polygon).toHaveLength(4);
      expect(measure.measureArea(result.polygon, at(1))?.valueInSqm).toBeCloseTo((13.5 * 8.5) / 1e6, 15);
      expect(snapshot.fill({ x: 1, y: 1 }, 1).status).toBe('openRegion');
      expect(snapshot.fill({ x: 5, y: 10 }, 1).status).toBe('seedOnBoundary');
      expect(snapshot.fill({ x: 50, y: 10 }, 1).status).toBe('seedOutside');
    } finally {
      snapshot.dispose();
    }
    expect(() => snapshot.fill({ x: 5, y: 5 }, 2)).toThrow('already disposed');
  });

  it('refuses bitmaps whose data does not match their size', () => {
    expect(() => measure.createFillSnapshot({ data: new Uint8Array(10), width: 4, height: 4 })).toThrow('does not match');
    expect(() => measure.createFillSnapshot({ data: new Uint8Array(0), width: 0, height: 4 })).toThrow('Invalid');
  });
});
