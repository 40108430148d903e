// The site forms' rules that lists and the drafts panel rely on.
import { afterEach, describe, expect, it } from 'vitest';
import {
  cellNumber,
  draftEntries,
  localDate,
  mayEditForm,
  readDailyBody,
  resultCounts,
  workforceTotal,
  type DailyLogRow,
  type InspectionRow,
} from './formModel';

const zone = process.env.TZ;
afterEach(() => {
  process.env.TZ = zone;
});

describe('form records', () => {
  it('the local date, not the UTC date, is "today" (07:30 in Seoul is still yesterday in UTC)', () => {
    process.env.TZ = 'Asia/Seoul';
    expect(localDate(new Date('2024-05-01T22:30:00Z'))).toBe('2024-05-02');
    process.env.TZ = 'UTC';
    expect(localDate(new Date('2024-05-01T22:30:00Z'))).toBe('2024-05-01');
  });

  it('reads bodies leniently and counts as the lists show them', () => {
    expect(readDailyBody(null)).toEqual({ workforce: [], equipment: [], materials: [], workToday: '', workTomorrow: '', notes: '', safety: '' });
    expect(cellNumber('abc')).toBe(0);
    expect(cellNumber('12.5')).toBe(12.5);
    expect(
      workforceTotal({
        workforce: [
          { trade: '철근', count: 'abc' },
          { trade: '형틀', count: 0 },
        ],
      }),
    ).toBe(0);
    expect(workforceTotal({ workforce: [{ trade: '철근', count: 3 }, { count: '4' }] })).toBe(7);
    const items = ['pass', 'pass', 'na', 'fail'].map((result) => ({ category: '', item: '', result, note: '' }));
    expect(resultCounts({ items })).toEqual({ pass: 2, fail: 1 });
  });

  it.each([
    ['a writer opening a new form', true, null, true],
    ['a writer opening their own draft', true, { author: 'me', status: 'draft' as const }, true],
    ['the author of a submitted form', true, { author: 'me', status: 'submitted' as const }, false],
    ["a writer opening another author's draft", true, { author: 'other', status: 'draft' as const }, false],
    ['a reviewer', false, { author: 'me', status: 'draft' as const }, false],
  ])('%s may edit: %s', (_case, mayWrite, form, expected) => {
    expect(mayEditForm(mayWrite, form, 'me')).toBe(expected);
  });

  it('drafts: stale first, then by date, daily logs before inspections, then by id', () => {
    const daily = (id: string, log_date: string) => ({ id, project_id: 'p', log_date, weather: '맑음' }) as DailyLogRow;
    const inspection = (id: string, inspection_date: string, type: string | null, area: string | null) =>
      ({ id, project_id: 'p', inspection_date, inspection_type: type, area }) as InspectionRow;
    const entries = draftEntries(
      [daily('d2', '2024-05-03'), daily('d1', '2024-05-01')],
      [inspection('i2', '2024-05-01', null, 'B1'), inspection('i1', '2024-05-02', '주간점검', null), inspection('i0', '2024-05-02', null, null)],
      '2024-05-02',
    );
    expect(entries.map((e) => [e.id, e.stale, e.label])).toEqual([
      ['d1', true, '맑음'],
      ['i2', true, 'B1'],
      ['i0', false, ''],
      ['i1', false, '주간점검'],
      ['d2', false, '맑음'],
    ]);
  });
});
