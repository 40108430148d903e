import { describe, expect, it } from 'vitest';
import { changedFields } from './recordFields';
import {
  awaitsUser,
  currentTurn,
  filterSubmittals,
  isOpenSubmittal,
  NO_SUBMITTAL_FILTER,
  reviewProgress,
  sortSubmittals,
  suggestedDisposition,
  turnState,
  type ReviewRow,
  type SubmittalRow,
} from './submittalModel';

const review = (response: string, extra: Partial<ReviewRow> = {}): ReviewRow => ({
  id: Math.random().toString(36),
  item_id: 's',
  reviewer: 'u',
  ext_email: null,
  response,
  comment: null,
  responded_at: null,
  sequence_order: 0,
  withdrawn_at: null,
  ...extra,
});

describe('the suggested disposition and progress', () => {
  it.each([
    [['approved', 'approvedAsNoted', 'pending'], null, '2/3'],
    [['approved', 'approvedAsNoted', 'approved'], 'approvedAsNoted', '3/3'],
    [['approved', 'rejected', 'reviseResubmit'], 'rejected', '3/3'],
    [['approved', 'reviseResubmit'], 'reviseResubmit', '2/2'],
    [[], null, '0/0'],
  ])('%j suggests %s', (responses, suggestion, progress) => {
    const reviews = responses.map((r) => review(r));
    expect(suggestedDisposition(reviews)).toBe(suggestion);
    const { done, total } = reviewProgress(reviews);
    expect(`${done}/${total}`).toBe(progress);
  });

  it('leaves external opinions and withdrawn reviews out', () => {
    const reviews = [review('approved'), review('rejected', { reviewer: null, ext_email: 'a@b.c' }), review('pending', { withdrawn_at: '2026-01-01' })];
    expect(suggestedDisposition(reviews)).toBe('approved');
    expect(reviewProgress(reviews)).toEqual({ done: 1, total: 1 });
  });
});

const row = (number: number, extra: Partial<SubmittalRow> = {}): SubmittalRow => ({
  id: `s${number}`,
  project_id: 'p',
  number,
  title: `제출물 ${number}`,
  submittal_type: 'other',
  spec_section: null,
  discipline: null,
  due_date: null,
  status: 'open',
  revision: 0,
  ball_in_court: null,
  final_disposition: null,
  created_by: null,
  created_at: '2026-01-01T00:00:00Z',
  updated_at: '2026-01-01T00:00:00Z',
  sheet_id: null,
  ...extra,
});

describe('open, overdue and the list order', () => {
  it('counts a submittal open until approved, rejected, closed or void', () => {
    expect(['draft', 'open', 'inReview', 'revise', 'approved', 'rejected', 'closed', 'void', 'weird'].filter(isOpenSubmittal)).toEqual([
      'draft',
      'open',
      'inReview',
      'revise',
      'weird',
    ]);
  });

  it('finds overdue ones by the same definition', () => {
    const rows = [row(1, { due_date: '2026-01-01' }), row(2, { due_date: '2026-01-01', status: 'rejected' }), row(3, { due_date: '2027-01-01' })];
    expect(filterSubmittals(rows, { ...NO_SUBMITTAL_FILTER, overdue: true }, '2026-06-01').map((r) => r.number)).toEqual([1]);
  });

  it('sorts by due date with missing dates first when ascending', () => {
    const rows = [row(1, { due_date: '2026-03-01' }), row(2), row(3, { due_date: '2026-02-01' })];
    expect(sortSubmittals(rows, 'due', true).map((r) => r.number)).toEqual([2, 3, 1]);
  });
});

describe('the reviewer sequence', () => {
  // Orders 1, 1 (side by side), 2; an external opinion and a withdrawn review never take a turn.
  const reviews = [
    review('approved', { reviewer: 'a', sequence_order: 1 }),
    review('pending', { reviewer: 'b', sequence_order: 1 }),
    review('pending', { reviewer: 'c', sequence_order: 2 }),
    review('pending', { reviewer: null, ext_email: 'x@example.com', sequence_order: 0 }),
    review('pending', { reviewer: 'd', sequence_order: 0, withdrawn_at: '2026-01-01T00:00:00Z' }),
  ];

  it('puts the lowest pending order up, later orders waiting', () => {
    const turn = currentTurn(reviews);
    expect(turn).toBe(1);
    expect(reviews.slice(0, 3).map((r) => turnState(r, turn))).toEqual(['answered', 'current', 'waiting']);
    expect(currentTurn([review('approved')])).toBeNull();
  });

  it.each([
    ['b', 'inReview', null, null, true],
    ['c', 'inReview', null, null, false],
    ['c', 'inReview', 'c', null, true],
    ['b', 'approved', 'b', null, false],
    ['e', 'revise', null, 'e', true],
    ['b', 'revise', null, 'e', false],
    ['b', 'draft', null, null, false],
  ])('user %s on a %s submittal (ball %s, submitter %s) is awaited: %s', (user, status, ball, creator, awaited) => {
    expect(awaitsUser({ status, ball_in_court: ball, created_by: creator }, reviews, user)).toBe(awaited);
  });
});

describe('a field edit', () => {
  it('sends only what changed, nothing when nothing did', () => {
    const stored = { title: '철골', submittal_type: 'other', spec_section: null, discipline: '구조', due_date: '2030-01-01' };
    expect(changedFields(stored, { ...stored })).toEqual({});
    expect(changedFields(stored, { ...stored, spec_section: 'KCS 14', due_date: null })).toEqual({ spec_section: 'KCS 14', due_date: null });
  });
});
