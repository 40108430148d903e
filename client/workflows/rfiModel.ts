// RFIs as the client shows them: the status table with its next statuses, priorities, the list's
// filters and sorts, activity texts and the bridge to an inspection item. Pure
// functions; the server holds the same status table and refuses what it does not allow.
import type { TextKey } from '../core/i18n/ko';
import type { Translate } from '../core/i18n/i18n';
import type { IssueRow } from './issueModel';

export type RfiStatus = 'draft' | 'open' | 'inReview' | 'answered' | 'closed' | 'void';
export type RfiPriority = 'low' | 'normal' | 'high' | 'urgent';
export const RFI_STATUSES: readonly RfiStatus[] = ['draft', 'open', 'inReview', 'answered', 'closed', 'void'];
export const RFI_PRIORITIES: readonly RfiPriority[] = ['urgent', 'high', 'normal', 'low'];

export interface RfiRow {
  id: string;
  project_id: string;
  number: number;
  subject: string;
  question: string | null;
  status: string;
  priority: string;
  discipline: string | null;
  due_date: string | null;
  ball_in_court: string | null;
  answer: string | null;
  answered_by: string | null;
  answered_at: string | null;
  created_by: string | null;
  created_at: string;
  updated_at: string | null;
  chain_id: string | null;
  sheet_id: string | null;
  page_index: number | null;
  pin_x: number | null;
  pin_y: number | null;
}

/** An unknown stored status counts as open for labels, colours and transitions. */
export function normalRfiStatus(status: string): RfiStatus {
  return (RFI_STATUSES as readonly string[]).includes(status) ? (status as RfiStatus) : 'open';
}

const PRIORITY_RANK: Record<RfiPriority, number> = { low: 0, normal: 1, high: 2, urgent: 3 };
const STATUS_RANK: Record<RfiStatus, number> = { draft: 0, open: 1, inReview: 2, answered: 3, closed: 4, void: 5 };

/** Any unknown priority reads as normal. */
export function normalRfiPriority(priority: string | null): RfiPriority {
  return priority !== null && priority in PRIORITY_RANK ? (priority as RfiPriority) : 'normal';
}

/** What managers may move an RFI to; "answered" comes only from the official answer. */
const NEXT: Record<RfiStatus, readonly RfiStatus[]> = {
  draft: ['open'],
  open: ['inReview', 'void'],
  inReview: ['open', 'void'],
  answered: ['closed', 'open'],
  closed: ['open'],
  void: [],
};

export function nextRfiStatuses(status: string): readonly RfiStatus[] {
  return NEXT[normalRfiStatus(status)];
}

/** The answer composer is offered while the question is still open. */
export function mayAnswer(status: string): boolean {
  const normal = normalRfiStatus(status);
  return normal === 'open' || normal === 'inReview';
}

export const RFI_STATUS_LABEL: Record<RfiStatus, TextKey> = {
  draft: 'rfis.status.draft',
  open: 'rfis.status.open',
  inReview: 'rfis.status.inReview',
  answered: 'rfis.status.answered',
  closed: 'rfis.status.closed',
  void: 'rfis.status.void',
};
export const RFI_PRIORITY_LABEL: Record<RfiPriority, TextKey> = {
  low: 'rfis.priority.low',
  normal: 'rfis.priority.normal',
  high: 'rfis.priority.high',
  urgent: 'rfis.priority.urgent',
};

export interface RfiFilter {
  search: string;
  /** An exact stored status, or 'all'. */
  status: string;
  priority: RfiPriority | 'all';
  /** 'all', 'mine' (the signed-in user), 'unassigned' or a member id. */
  ball: string;
  overdue: boolean;
}

export const NO_RFI_FILTER: RfiFilter = { search: '', status: 'all', priority: 'all', ball: 'all', overdue: false };

export function rfiFilterActive(filter: RfiFilter): boolean {
  return JSON.stringify(filter) !== JSON.stringify(NO_RFI_FILTER);
}

export function isRfiOverdue(rfi: RfiRow, today: string): boolean {
  const status = normalRfiStatus(rfi.status);
  return !!rfi.due_date && (status === 'open' || status === 'inReview') && rfi.due_date < today;
}

export function filterRfis(rfis: readonly RfiRow[], filter: RfiFilter, userId: string | null, today: string): RfiRow[] {
  const needle = filter.search.trim().toLowerCase();
  return rfis.filter((rfi) => {
    if (needle && !`${rfi.subject} ${rfi.question ?? ''}`.toLowerCase().includes(needle)) return false;
    if (filter.status !== 'all' && rfi.status !== filter.status) return false;
    if (filter.priority !== 'all' && normalRfiPriority(rfi.priority) !== filter.priority) return false;
    if (filter.ball === 'mine' && (userId === null || rfi.ball_in_court !== userId)) return false;
    if (filter.ball === 'unassigned' && rfi.ball_in_court !== null) return false;
    if (!['all', 'mine', 'unassigned'].includes(filter.ball) && rfi.ball_in_court !== filter.ball) return false;
    if (filter.overdue && !isRfiOverdue(rfi, today)) return false;
    return true;
  });
}

export type RfiSortKey = 'number' | 'status' | 'priority' | 'due' | 'created';
export interface RfiSort {
  key: RfiSortKey;
  ascending: boolean;
}

/** Due and created compare as text, a missing value as the empty text (first when ascending); ties by number. */
export function sortRfis(rfis: readonly RfiRow[], sort: RfiSort): RfiRow[] {
  const key = (rfi: RfiRow): number | string => {
    switch (sort.key) {
      case 'number':
        return rfi.number;
      case 'status':
        return STATUS_RANK[normalRfiStatus(rfi.status)];
      case 'priority':
        return PRIORITY_RANK[normalRfiPriority(rfi.priority)];
      case 'due':
        return rfi.due_date ?? '';
      case 'created':
        return rfi.created_at ?? '';
    }
  };
  const direction = sort.ascending ? 1 : -1;
  return [...rfis].sort((a, b) => {
    const x = key(a);
    const y = key(b);
    const result = x < y ? -1 : x > y ? 1 : 0;
    return result !== 0 ? result * direction : (a.number - b.number) * (sort.key === 'number' ? direction : 1);
  });
}

/** yyyy-mm-dd for display: a date text as it is, otherwise its first 10 characters. */
export function shownDate(value: string | null): string {
  return value ? value.slice(0, 10) : '';
}

export interface RfiActivityRow {
  id: string;
  actor: string | null;
  kind: string;
  from_val: string | null;
  to_val: string | null;
  created_at: string;
}

export function rfiActivityText(t: Translate, row: RfiActivityRow, name: (id: string) => string): string {
  const label = (value: string) => t(RFI_STATUS_LABEL[normalRfiStatus(value)]);
  switch (row.kind) {
    case 'created':
      return t('rfis.activity.created');
    case 'status':
      return row.from_val && row.to_val ? t('rfis.activity.statusFromTo', { from: label(row.from_val), to: label(row.to_val) }) : t('rfis.activity.status');
    case 'ball':
      return t('rfis.activity.ball', { name: row.to_val ? name(row.to_val) : t('rfis.unassigned') });
    case 'answered':
      return t('rfis.activity.answered');
    case 'due':
      return t('rfis.activity.due');
    case 'reopened':
      return t('rfis.activity.reopened');
    case 'voided':
      return t('rfis.activity.voided');
    default:
      return row.kind;
  }
}

export interface BridgeState {
  /** The item already made from this RFI, if any. */
  linked: IssueRow | null;
  requirements: { answered: boolean; manage: boolean; pinned: boolean };
  /** All three requirements met and the fresh item list allows it. */
  enabled: boolean;
  /** Requirements met but the item list does not allow it now. */
  blocked: boolean;
}

/**
 * Whether an answered, pinned RFI may become an inspection item. `issues` is the freshly loaded
 * item list of the project (null while it loads); a list holding another project's item, or an
 * item already carrying this RFI as its source, keeps the button off.
 */
export function bridgeState(rfi: RfiRow, manage: boolean, issues: readonly IssueRow[] | null): BridgeState {
  const linked = issues?.find((issue) => issue.source_rfi_id === rfi.id) ?? null;
  const requirements = { answered: normalRfiStatus(rfi.status) === 'answered', manage, pinned: !!rfi.sheet_id && !!rfi.chain_id };
  const met = requirements.answered && requirements.manage && requirements.pinned;
  const listAllows = issues !== null && issues.every((issue) => issue.project_id === rfi.project_id) && linked === null;
  return { linked, requirements, enabled: met && listAllows, blocked: met && !listAllows };
}
