import { describe, expect, it } from 'vitest';
import { filterIssues, localDate, NO_FILTER, nextSort, parseFigure, sortIssues, transitionsFrom, type IssueRow } from './issueModel';

const item = (number: number, fields: Partial<IssueRow> = {}): IssueRow => ({
  id: `i${number}`,
  project_id: 'p',
  number,
  title: `Item ${number}`,
  description: null,
  status: 'open',
  priority: 'normal',
  severity: null,
  assignee: null,
  due_date: null,
  created_by: null,
  created_at: '2026-12-01T00:00:00Z',
  updated_at: null,
  chain_id: null,
  sheet_id: null,
  page_index: 0,
  pin_x: 0,
  pin_y: 0,
  recheck_round: 0,
  stamp_id: null,
  source_rfi_id: null,
  ...fields,
});

describe('inspection item rules', () => {
  it('offers the transitions of the status table, unknown statuses as open', () => {
    expect(transitionsFrom('ready').map((t) => `${t.kind}:${t.to}`)).toEqual(['advance:closed', 'reject:inProgress', 'recheckFail:open']);
    expect(transitionsFrom('weird').map((t) => t.to)).toEqual(['inProgress']);
    expect(transitionsFrom('closed').map((t) => t.kind)).toEqual(['reopen']);
  });

  it('sorts items without a due date last in both directions, ties by number', () => {
    const rows = [item(1), item(2, { due_date: '2026-12-20' }), item(3, { due_date: '2026-12-10' }), item(4, { due_date: '2026-12-10' })];
    expect(sortIssues(rows, { key: 'due', ascending: true }).map((r) => r.number)).toEqual([3, 4, 2, 1]);
    expect(sortIssues(rows, { key: 'due', ascending: false }).map((r) => r.number)).toEqual([2, 3, 4, 1]);
    expect(
      sortIssues([item(1, { priority: 'low' }), item(2, { priority: 'urgent' }), item(3, { priority: 'odd' })], { key: 'priority', ascending: true }).map(
        (r) => r.number,
      ),
    ).toEqual([1, 2, 3]);
    expect(nextSort({ key: 'due', ascending: true }, 'due')).toEqual({ key: 'due', ascending: false });
    expect(nextSort({ key: 'due', ascending: false }, 'status')).toEqual({ key: 'status', ascending: true });
  });

  it('filters by status, assignee, overdue and text', () => {
    const rows = [
      item(1, { status: 'closed', due_date: '2026-01-01' }),
      item(2, { assignee: 'u1', due_date: '2026-01-01', title: '슬래브 균열' }),
      item(3, { status: 'bogus' }),
    ];
    const numbers = (filter: Partial<typeof NO_FILTER>) => filterIssues(rows, { ...NO_FILTER, ...filter }, '2026-12-17').map((r) => r.number);
    expect(numbers({ status: 'open' })).toEqual([2, 3]);
    expect(numbers({ assignee: 'unassigned' })).toEqual([1, 3]);
    expect(numbers({ overdue: true })).toEqual([2]);
    expect(numbers({ search: ' 균열 ' })).toEqual([2]);
    expect(numbers({ search: '#3' })).toEqual([3]);
  });

  it.each([
    ['1,500,000', false, { ok: true, value: 1500000 }],
    ['-', false, { ok: true, value: null }],
    ['', true, { ok: true, value: null }],
    ['3.7', true, { ok: true, value: 3 }],
    ['-2', true, { ok: true, value: -2 }],
    ['abc', false, { ok: false }],
    ['1.2.3', false, { ok: false }],
  ] as const)('reads the figure %j (integer %s)', (typed, integer, expected) => {
    expect(parseFigure(typed, integer)).toEqual(expected);
  });

  it('dates the local day, not the UTC one', () => {
    expect(localDate(new Date(2026, 11, 17, 0, 30))).toBe('2026-12-17');
  });
});
