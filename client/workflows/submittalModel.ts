// Submittal rows and the rules the views apply to them: statuses with their next steps, the
// suggested disposition of the reviews, what counts as still open, and the list's filter and sort.
import type { TextKey } from '../core/i18n/ko';

export const SUBMITTAL_STATUSES = ['draft', 'open', 'inReview', 'revise', 'approved', 'rejected', 'closed', 'void'] as const;
export type SubmittalStatus = (typeof SUBMITTAL_STATUSES)[number];
export const SUBMITTAL_TYPES = ['shopDrawing', 'productData', 'sample', 'closeout', 'other'] as const;
export type SubmittalType = (typeof SUBMITTAL_TYPES)[number];
export const DISPOSITIONS = ['approved', 'approvedAsNoted', 'reviseResubmit', 'rejected'] as const;
export type Disposition = (typeof DISPOSITIONS)[number];

export interface SubmittalRow {
  id: string;
  project_id: string;
  number: number;
  title: string;
  submittal_type: string | null;
  spec_section: string | null;
  discipline: string | null;
  due_date: string | null;
  status: string;
  revision: number;
  ball_in_court: string | null;
  final_disposition: string | null;
  created_by: string | null;
  created_at: string;
  updated_at: string;
  sheet_id: string | null;
}

export interface ReviewRow {
  id: string;
  item_id: string;
  reviewer: string | null;
  ext_email: string | null;
  response: string;
  comment: string | null;
  responded_at: string | null;
  sequence_order: number;
  withdrawn_at: string | null;
}

export interface SubmittalActivityRow {
  id: string;
  actor: string | null;
  kind: string;
  from_val: string | null;
  to_val: string | null;
  created_at: string;
}

export function normalSubmittalStatus(status: string | null | undefined): SubmittalStatus {
  return (SUBMITTAL_STATUSES as readonly string[]).includes(status ?? '') ? (status as SubmittalStatus) : 'open';
}

export function normalType(type: string | null | undefined): SubmittalType {
  return (SUBMITTAL_TYPES as readonly string[]).includes(type ?? '') ? (type as SubmittalType) : 'other';
}

export const STATUS_RANK: Record<SubmittalStatus, number> = { draft: 0, open: 1, inReview: 2, revise: 3, approved: 4, rejected: 5, closed: 6, void: 7 };

/** Where a manager may move a submittal; approved, rejected and revise come from the compiled disposition only. */
export const MANAGER_NEXT: Record<SubmittalStatus, readonly SubmittalStatus[]> = {
  draft: ['open'],
  open: ['inReview', 'void'],
  inReview: ['void'],
  revise: ['open'],
  approved: ['closed', 'open'],
  rejected: ['closed'],
  closed: [],
  void: [],
};

/**
 * Whether a submittal still waits for someone: everything but approved, rejected, closed and void.
 * The one definition behind the overdue filter and the "my work" count.
 */
export function isOpenSubmittal(status: string | null | undefined): boolean {
  const s = normalSubmittalStatus(status);
  return s !== 'approved' && s !== 'rejected' && s !== 'closed' && s !== 'void';
}

export function isOverdueSubmittal(row: Pick<SubmittalRow, 'status' | 'due_date'>, today: string): boolean {
  return !!row.due_date && isOpenSubmittal(row.status) && row.due_date < today;
}

/** Internal reviews still in force (not withdrawn), in sequence order. */
export function internalReviews(reviews: readonly ReviewRow[]): ReviewRow[] {
  return reviews.filter((r) => r.reviewer && !r.withdrawn_at).sort((a, b) => a.sequence_order - b.sequence_order);
}

/** What the internal reviews suggest: nothing while any is pending; else the strictest answer. */
export function suggestedDisposition(reviews: readonly ReviewRow[]): Disposition | null {
  const internal = internalReviews(reviews);
  if (internal.length === 0 || internal.some((r) => r.response === 'pending')) return null;
  for (const strictest of ['rejected', 'reviseResubmit', 'approvedAsNoted'] as const) {
    if (internal.some((r) => r.response === strictest)) return strictest;
  }
  return 'approved';
}

export function reviewProgress(reviews: readonly ReviewRow[]): { done: number; total: number } {
  const internal = internalReviews(reviews);
  return { done: internal.filter((r) => r.response !== 'pending').length, total: internal.length };
}

/**
 * The review order that is up now: the lowest order among the pending internal reviews (reviews
 * sharing an order answer side by side); null when no review waits.
 */
export function currentTurn(reviews: readonly ReviewRow[]): number | null {
  const pending = internalReviews(reviews).filter((r) => r.response === 'pending');
  return pending.length === 0 ? null : Math.min(...pending.map((r) => r.sequence_order));
}

export type TurnState = 'answered' | 'current' | 'waiting';

/** Where one internal review stands in the sequence. */
export function turnState(review: ReviewRow, turn: number | null): TurnState {
  if (review.response !== 'pending') return 'answered';
  return review.sequence_order === turn ? 'current' : 'waiting';
}

/**
 * Whether the submittal waits for this user: they hold its ball, it came back to them as its
 * submitter ("revise"), or a review of theirs is up while it is open or in review. `reviews` are
 * the submittal's reviews (only the pending ones matter).
 */
export function awaitsUser(item: Pick<SubmittalRow, 'status' | 'ball_in_court' | 'created_by'>, reviews: readonly ReviewRow[], userId: string): boolean {
  const status = normalSubmittalStatus(item.status);
  if (!isOpenSubmittal(status)) return false;
  if (item.ball_in_court === userId) return true;
  if (status === 'revise') return item.created_by === userId;
  if (status !== 'open' && status !== 'inReview') return false;
  const turn = currentTurn(reviews);
  return internalReviews(reviews).some((r) => r.reviewer === userId && turnState(r, turn) === 'current');
}

/** The descriptive fields a direct update may change. */
export type SubmittalFields = {
  title: string;
  submittal_type: string;
  spec_section: string | null;
  discipline: string | null;
  due_date: string | null;
};

/** The order a new reviewer gets by default: after the last one. */
export function nextSequence(reviews: readonly ReviewRow[]): number {
  return internalReviews(reviews).reduce((max, r) => Math.max(max, r.sequence_order), 0) + 1;
}

export const STATUS_KEY: Record<SubmittalStatus, TextKey> = {
  draft: 'submittals.status.draft',
  open: 'submittals.status.open',
  inReview: 'submittals.status.inReview',
  revise: 'submittals.status.revise',
  approved: 'submittals.status.approved',
  rejected: 'submittals.status.rejected',
  closed: 'submittals.status.closed',
  void: 'submittals.status.void',
};

export const TYPE_KEY: Record<SubmittalType, TextKey> = {
  shopDrawing: 'submittals.type.shopDrawing',
  productData: 'submittals.type.productData',
  sample: 'submittals.type.sample',
  closeout: 'submittals.type.closeout',
  other: 'submittals.type.other',
};

export const DISPOSITION_KEY: Record<Disposition | 'pending', TextKey> = {
  approved: 'submittals.disposition.approved',
  approvedAsNoted: 'submittals.disposition.approvedAsNoted',
  reviseResubmit: 'submittals.disposition.reviseResubmit',
  rejected: 'submittals.disposition.rejected',
  pending: 'submittals.disposition.pending',
};

export function dispositionKey(value: string | null | undefined): TextKey | null {
  return value && value in DISPOSITION_KEY ? DISPOSITION_KEY[value as Disposition] : null;
}

export interface SubmittalFilter {
  search: string;
  status: string;
  type: string;
  ball: string; // 'all' | 'none' | user id
  overdue: boolean;
}

export const NO_SUBMITTAL_FILTER: SubmittalFilter = { search: '', status: 'all', type: 'all', ball: 'all', overdue: false };

export function filterSubmittals(rows: readonly SubmittalRow[], filter: SubmittalFilter, today: string): SubmittalRow[] {
  const needle = filter.search.trim().toLowerCase();
  return rows.filter(
    (row) =>
      (!needle || `${row.title} ${row.spec_section ?? ''}`.toLowerCase().includes(needle)) &&
      (filter.status === 'all' || row.status === filter.status) &&
      (filter.type === 'all' || normalType(row.submittal_type) === filter.type) &&
      (filter.ball === 'all' || (filter.ball === 'none' ? !row.ball_in_court : row.ball_in_court === filter.ball)) &&
      (!filter.overdue || isOverdueSubmittal(row, today)),
  );
}

export type SubmittalSortKey = 'number' | 'status' | 'due' | 'created';

/** Text comparison, missing values first when ascending; ties by number. */
export function sortSubmittals(rows: readonly SubmittalRow[], key: SubmittalSortKey, ascending: boolean): SubmittalRow[] {
  const value = (row: SubmittalRow): string | number =>
    key === 'number' ? row.number : key === 'status' ? STATUS_RANK[normalSubmittalStatus(row.status)] : key === 'due' ? (row.due_date ?? '') : row.created_at;
  return [...rows].sort((a, b) => {
    const x = value(a);
    const y = value(b);
    const order = x < y ? -1 : x > y ? 1 : 0;
    return (ascending ? order : -order) || a.number - b.number;
  });
}
