import { describe, expect, it } from 'vitest';
import type { IssueRow } from './issueModel';
import { attachmentExtension, attachmentName } from './recordFiles';
import { bridgeState, filterRfis, mayAnswer, nextRfiStatuses, NO_RFI_FILTER, normalRfiPriority, rfiActivityText, sortRfis, type RfiRow } from './rfiModel';

const rfi = (number: number, fields: Partial<RfiRow> = {}): RfiRow => ({
  id: `r${number}`,
  project_id: 'p',
  number,
  subject: `RFI ${number}`,
  question: null,
  status: 'open',
  priority: 'normal',
  discipline: null,
  due_date: null,
  ball_in_court: null,
  answer: null,
  answered_by: null,
  answered_at: null,
  created_by: 'u1',
  created_at: '2026-12-01T00:00:00Z',
  updated_at: null,
  chain_id: null,
  sheet_id: null,
  page_index: null,
  pin_x: null,
  pin_y: null,
  ...fields,
});

describe('RFI status rules', () => {
  it.each([
    ['draft', ['open'], false],
    ['open', ['inReview', 'void'], true],
    ['inReview', ['open', 'void'], true],
    ['answered', ['closed', 'open'], false],
    ['closed', ['open'], false],
    ['void', [], false],
    ['weird', ['inReview', 'void'], true],
  ])('%s moves to %j; answerable: %s', (status, next, answerable) => {
    expect(nextRfiStatuses(status)).toEqual(next);
    expect(mayAnswer(status)).toBe(answerable);
  });

  it('reads an unknown priority as normal', () => {
    expect(['low', 'urgent', 'huge', null].map(normalRfiPriority)).toEqual(['low', 'urgent', 'normal', 'normal']);
  });
});

describe('RFI list', () => {
  const rows = [
    rfi(1, { subject: '기둥 배근', due_date: '2026-12-10', ball_in_court: 'me', priority: 'urgent' }),
    rfi(2, { question: 'Slab depth?', status: 'answered', due_date: '2026-11-01' }),
    rfi(3, { status: 'inReview', due_date: '2026-11-20', ball_in_court: 'other' }),
    rfi(4, { priority: 'odd', created_at: '2026-11-01T00:00:00Z' }),
  ];
  it.each([
    [{ search: '  SLAB ' }, [2]],
    [{ search: '배근' }, [1]],
    [{ status: 'answered' }, [2]],
    [{ priority: 'normal' as const }, [2, 3, 4]],
    [{ ball: 'mine' }, [1]],
    [{ ball: 'unassigned' }, [2, 4]],
    [{ ball: 'other' }, [3]],
    // Overdue only while open or in review; an answered RFI past its date is not.
    [{ overdue: true }, [3]],
  ])('filter %j keeps %j', (change, numbers) => {
    expect(filterRfis(rows, { ...NO_RFI_FILTER, ...change }, 'me', '2026-12-01').map((r) => r.number)).toEqual(numbers);
  });

  it.each([
    [{ key: 'due' as const, ascending: true }, [4, 2, 3, 1]],
    [{ key: 'due' as const, ascending: false }, [1, 3, 2, 4]],
    [{ key: 'priority' as const, ascending: false }, [1, 2, 3, 4]],
    [{ key: 'status' as const, ascending: true }, [1, 4, 3, 2]],
    [{ key: 'created' as const, ascending: true }, [4, 1, 2, 3]],
    [{ key: 'number' as const, ascending: false }, [4, 3, 2, 1]],
  ])('sort %j gives %j (missing due first when ascending, ties by number)', (sort, numbers) => {
    expect(sortRfis(rows, sort).map((r) => r.number)).toEqual(numbers);
  });
});

describe('RFI attachments', () => {
  it.each([
    ['plan.PDF', 'application/pdf', 'pdf'],
    ['사진', 'image/svg+xml', 'svg'],
    ['noext', '', 'bin'],
    ['.hidden', 'text/plain', 'plain'],
  ])('%s (%s) is stored with extension %s', (name, type, ext) => {
    expect(attachmentExtension(name, type)).toBe(ext);
  });

  it('lists a file without caption by its stored name without the uuid', () => {
    expect(attachmentName('p/rfi_abc-1__0f3e-22.pdf', '')).toBe('rfi_abc-1.pdf');
    expect(attachmentName('p/rfi_abc-1__0f3e-22.pdf', ' 구조 검토서 ')).toBe(' 구조 검토서 ');
  });
});

describe('RFI activity', () => {
  const t = ((key: string, vars?: Record<string, unknown>) => `${key}${vars ? JSON.stringify(vars) : ''}`) as never;
  const row = (kind: string, from: string | null, to: string | null) => ({ id: 'a', actor: 'u', kind, from_val: from, to_val: to, created_at: '' });
  it.each([
    [row('status', 'open', 'inReview'), 'rfis.activity.statusFromTo{"from":"rfis.status.open","to":"rfis.status.inReview"}'],
    [row('status', null, 'void'), 'rfis.activity.status'],
    [row('ball', null, 'u2'), 'rfis.activity.ball{"name":"Kim"}'],
    [row('ball', null, null), 'rfis.activity.ball{"name":"rfis.unassigned"}'],
    [row('mystery', null, null), 'mystery'],
  ])('renders %j', (activity, text) => {
    expect(rfiActivityText(t, activity, () => 'Kim')).toBe(text);
  });
});

describe('bridge to an inspection item', () => {
  const pinned = rfi(7, { status: 'answered', sheet_id: 's', chain_id: 'c' });
  const item = (fields: Partial<IssueRow>) => ({ id: 'i', project_id: 'p', number: 3, source_rfi_id: null, ...fields }) as IssueRow;
  it.each([
    ['all met', pinned, true, [item({})], { enabled: true, blocked: false, linked: false }],
    ['not answered', { ...pinned, status: 'open' }, true, [], { enabled: false, blocked: false, linked: false }],
    ['no manage right', pinned, false, [], { enabled: false, blocked: false, linked: false }],
    ['not pinned', { ...pinned, chain_id: null }, true, [], { enabled: false, blocked: false, linked: false }],
    ['items still loading', pinned, true, null, { enabled: false, blocked: true, linked: false }],
    ['a foreign item in the list', pinned, true, [item({ project_id: 'q' })], { enabled: false, blocked: true, linked: false }],
    ['already bridged', pinned, true, [item({ source_rfi_id: 'r7' })], { enabled: false, blocked: true, linked: true }],
  ])('%s', (_name, row, manage, issues, expected) => {
    const state = bridgeState(row, manage, issues);
    expect({ enabled: state.enabled, blocked: state.blocked, linked: state.linked !== null }).toEqual(expected);
  });
});
