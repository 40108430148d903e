import { beforeAll, describe, expect, it } from 'vitest';
import type { Calibration, MeasureEngine, TakeoffRow } from '../../core/engine/measure';
import { loadEngineForNode } from '../../core/engine/node';
import type { Annotation } from '../../editor/annotations/annotation';
import { rectMarkup } from '../../test/annotations';
import { takeoffCsvFile } from '../csv/takeoffCsv';
import { NO_FILTERS, filterRows, filtersActive } from './tableFilters';
import { DEFAULT_SORT, nextSort, sortRows, type SortColumn } from './tableSort';

let engine: MeasureEngine;
beforeAll(async () => {
  engine = (await loadEngineForNode()).measure;
});

const cal: Calibration = { pdfPointsPerMm: 0.1, method: 'manual', calibratedAt: '', referencePoints: 0, referenceKnownMm: 0 };
const square = (side: number) => [
  { x: 0, y: 0 },
  { x: side, y: 0 },
  { x: side, y: side },
  { x: 0, y: side },
];

function annotation(id: string, fields: Partial<Annotation>): Annotation {
  return rectMarkup(id, { geometry: { type: 'rect', points: square(10) }, createdAt: '', updatedAt: '', ...fields });
}

// Labels sort numerically (바닥 2 before 바닥 10), Hangul before Latin in the Korean collation.
// 1: 12.5 ㎡ slab at ₩10,000/㎡; 2: a note; 3: a 3 m length; 4: a count marker; 5: an AI proposal on page 2.
const fixture: Annotation[] = [
  annotation('a1', {
    type: 'measurement',
    geometry: { type: 'polygon', points: square(353.5533905932738) },
    subject: '슬래브',
    unitPrice: 10_000,
    label: '바닥 2',
  }),
  annotation('a2', { type: 'text', geometry: { type: 'point', points: [{ x: 5, y: 5 }] }, label: 'Check, "this"', layer: '메모', reviewStatus: 'approved' }),
  annotation('a3', {
    type: 'dimension',
    geometry: {
      type: 'line',
      points: [
        { x: 0, y: 0 },
        { x: 300, y: 0 },
      ],
    },
    subject: '슬래브',
    label: '바닥 10',
  }),
  annotation('a4', {
    type: 'measurement',
    geometry: { type: 'point', points: [{ x: 1, y: 1 }] },
    subject: '기둥',
    payload: { measurement: { type: 'count', count: 1 }, countOrdinal: 1 },
  }),
  annotation('a5', { type: 'ai-suggestion', source: 'ai', pageIndex: 1, reviewStatus: 'inReview' }),
];

function rows(unit: 'sqm' | 'pyeong' = 'sqm') {
  const table = engine.takeoff(fixture, { 'f0:0': cal, 'f0:1': cal }, unit);
  return { table, rows: table.rows };
}
const ids = (list: readonly TakeoffRow[]) => list.map((r) => r.id);

describe('filters', () => {
  it.each([
    ['kind chips', { kinds: new Set(['area', 'count'] as const) }, ['a1', 'a4']],
    ['source chips', { sources: new Set(['ai'] as const) }, ['a5']],
    ['review "검토 대기" (none)', { review: 'none' }, ['a1', 'a3', 'a4']],
    ['layer', { layer: '메모' }, ['a2']],
    ['search in label or subject, any case', { search: 'CHECK' }, ['a2']],
    ['search by subject', { search: '슬래' }, ['a1', 'a3']],
    ['combined', { kinds: new Set(['area', 'length'] as const), search: '10' }, ['a3']],
  ])('%s', (_name, patch, expected) => {
    const filters = { ...NO_FILTERS, ...patch };
    expect(filtersActive(filters)).toBe(true);
    expect(ids(filterRows(rows().rows, filters, null))).toEqual(expected);
  });

  it('"내 비공개" keeps private rows written by me or nobody', () => {
    const table = engine.takeoff(
      [
        annotation('mine', { author: 'u1' }),
        annotation('anon', {}),
        annotation('theirs', { author: 'u2' }),
        annotation('shared', { author: 'u1', visibility: 'published' }),
      ],
      {},
      'sqm',
    );
    expect(ids(filterRows(table.rows, { ...NO_FILTERS, visibility: 'mine' }, 'u1'))).toEqual(['mine', 'anon']);
    expect(ids(filterRows(table.rows, { ...NO_FILTERS, visibility: 'published' }, 'u1'))).toEqual(['shared']);
  });
});

describe('sorting', () => {
  it.each([
    ['measure', 1, ['a4', 'a3', 'a1', 'a2', 'a5']],
    ['measure', -1, ['a1', 'a3', 'a4', 'a2', 'a5']],
    ['amount', -1, ['a1', 'a2', 'a3', 'a4', 'a5']],
    ['content', 1, ['a1', 'a3', 'a4', 'a5', 'a2']],
    ['review', 1, ['a1', 'a3', 'a4', 'a5', 'a2']],
    ['page', -1, ['a5', 'a4', 'a3', 'a2', 'a1']],
  ] as const)('by %s, direction %i', (column: SortColumn, direction, expected) => {
    expect(ids(sortRows(rows().rows, { column, direction }))).toEqual(expected);
  });

  it('a header click sorts ascending, a second click descending, another column ascending again', () => {
    const once = nextSort(DEFAULT_SORT, 'subject');
    expect(once).toEqual({ column: 'subject', direction: 1 });
    expect(nextSort(once, 'subject')).toEqual({ column: 'subject', direction: -1 });
    expect(nextSort(nextSort(once, 'subject'), 'layer')).toEqual({ column: 'layer', direction: 1 });
  });
});

describe('groups, totals and money', () => {
  it('groups follow the sorted order and carry subtotals', () => {
    const { table, rows: all } = rows();
    const sorted = sortRows(all, { column: 'measure', direction: 1 });
    const { groups, totals } = table.summary(sorted);
    expect(groups.map((g) => g.subject)).toEqual(['기둥', '슬래브', '주석', 'AI']);
    expect(groups[1]!.rows.map((p) => sorted[p]!.id)).toEqual(['a3', 'a1']);
    expect(groups[1]!.subtotal).toMatchObject({ length: 3, amount: 125_000, hasAmount: true, rowCount: 2 });
    expect(totals.area).toBeCloseTo(12.5, 9);
    expect(totals.count).toBe(1);
  });

  it('the amount and the CSV do not change when the area is shown in pyeong', () => {
    const sqm = rows('sqm');
    const pyeong = rows('pyeong');
    const slab = (list: readonly TakeoffRow[]) => list.find((r) => r.id === 'a1')!;
    expect(engine.formatQuantity(slab(pyeong.rows).measureValue, false)).toBe('3.78');
    expect(slab(pyeong.rows).amount).toBe(slab(sqm.rows).amount);
    expect(engine.formatMoney(slab(pyeong.rows).amount)).toBe('₩125,000');
    expect(pyeong.table.csv(pyeong.rows, { grouped: true })).toBe(sqm.table.csv(sqm.rows, { grouped: true }));
  });
});

describe('CSV file', () => {
  it('is named by the local date and starts with the UTF-8 byte-order mark and the header', () => {
    const { table, rows: all } = rows();
    const file = takeoffCsvFile(engine, table, all, false, new Date(2026, 0, 5, 23, 30));
    expect(file.name).toBe('물량산출_20260105.csv');
    expect([...file.bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const text = new TextDecoder().decode(file.bytes);
    const lines = text.replace(/^\uFEFF/, '').split('\r\n');
    expect(lines[0]).toBe('#,분류 항목,종류,레이어,페이지,내용,측정값,단위,둘레(m),체적(㎥),단가(₩),금액(₩),분류(소스),상태,검토,색');
    expect(lines.find((l) => l.startsWith('2,'))).toContain('"Check, ""this"""');
    expect(lines.at(-1)).toBe('총 마크업 수,5 개');
  });
});
