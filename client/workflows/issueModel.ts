// Inspection items as the client shows them: the status cycle, ranks, filters and sorts, and the
// parsing of the typed impact figures. Pure functions; the server holds the same status table.
import type { TextKey } from '../core/i18n/ko';

export type IssueStatus = 'open' | 'inProgress' | 'ready' | 'closed';
export type IssuePriority = 'low' | 'normal' | 'high' | 'urgent';
export const ISSUE_STATUSES: readonly IssueStatus[] = ['open', 'inProgress', 'ready', 'closed'];
export const ISSUE_PRIORITIES: readonly IssuePriority[] = ['urgent', 'high', 'normal', 'low'];

export interface IssueRow {
  id: string;
  project_id: string;
  number: number;
  title: string;
  description: string | null;
  status: string;
  priority: string;
  severity: string | null;
  assignee: string | null;
  due_date: string | null;
  created_by: string | null;
  created_at: string;
  updated_at: string | null;
  chain_id: string | null;
  sheet_id: string | null;
  page_index: number | null;
  pin_x: number | null;
  pin_y: number | null;
  recheck_round: number;
  stamp_id: string | null;
  source_rfi_id: string | null;
}

export interface ActivityRow {
  id: string;
  actor: string | null;
  kind: string;
  from_val: string | null;
  to_val: string | null;
  created_at: string;
}

/** A stored status outside the four counts as open. */
export function normalStatus(status: string): IssueStatus {
  return (ISSUE_STATUSES as readonly string[]).includes(status) ? (status as IssueStatus) : 'open';
}

export type TransitionKind = 'advance' | 'reject' | 'recheckFail' | 'reopen';
export interface Transition {
  to: IssueStatus;
  kind: TransitionKind;
  label: TextKey;
}

const TRANSITIONS: Record<IssueStatus, readonly Transition[]> = {
  open: [{ to: 'inProgress', kind: 'advance', label: 'issues.action.start' }],
  inProgress: [{ to: 'ready', kind: 'advance', label: 'issues.action.requestRecheck' }],
  ready: [
    { to: 'closed', kind: 'advance', label: 'issues.action.close' },
    { to: 'inProgress', kind: 'reject', label: 'issues.action.reject' },
    { to: 'open', kind: 'recheckFail', label: 'issues.action.recheckFail' },
  ],
  closed: [{ to: 'open', kind: 'reopen', label: 'issues.action.reopen' }],
};

export function transitionsFrom(status: string): readonly Transition[] {
  return TRANSITIONS[normalStatus(status)];
}

export const STATUS_LABEL: Record<IssueStatus, TextKey> = {
  open: 'issues.status.open',
  inProgress: 'issues.status.inProgress',
  ready: 'issues.status.ready',
  closed: 'issues.status.closed',
};
export const PRIORITY_LABEL: Record<IssuePriority, TextKey> = {
  low: 'issues.priority.low',
  normal: 'issues.priority.normal',
  high: 'issues.priority.high',
  urgent: 'issues.priority.urgent',
};

const STATUS_RANK: Record<string, number> = { open: 0, inProgress: 1, ready: 2, closed: 3 };
const PRIORITY_RANK: Record<string, number> = { low: 0, normal: 1, high: 2, urgent: 3 };

export function normalPriority(priority: string): IssuePriority {
  return priority in PRIORITY_RANK ? (priority as IssuePriority) : 'normal';
}

export interface IssueFilter {
  status: IssueStatus | 'all';
  /** A member id, 'unassigned' or 'all'. */
  assignee: string;
  priority: IssuePriority | 'all';
  hasDue: boolean;
  overdue: boolean;
  search: string;
}

export const NO_FILTER: IssueFilter = { status: 'all', assignee: 'all', priority: 'all', hasDue: false, overdue: false, search: '' };

export function filterActive(filter: IssueFilter): boolean {
  return JSON.stringify(filter) !== JSON.stringify(NO_FILTER);
}

/** Today's local date as yyyy-mm-dd (Asia/Seoul on site machines), never the UTC date. */
export function localDate(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function isOverdue(issue: IssueRow, today: string): boolean {
  return !!issue.due_date && normalStatus(issue.status) !== 'closed' && issue.due_date < today;
}

export function filterIssues(issues: readonly IssueRow[], filter: IssueFilter, today: string): IssueRow[] {
  const needle = filter.search.trim().toLowerCase();
  return issues.filter((issue) => {
    if (filter.status !== 'all' && normalStatus(issue.status) !== filter.status) return false;
    if (filter.assignee === 'unassigned' ? issue.assignee !== null : filter.assignee !== 'all' && issue.assignee !== filter.assignee) return false;
    if (filter.priority !== 'all' && normalPriority(issue.priority) !== filter.priority) return false;
    if (filter.hasDue && !issue.due_date) return false;
    if (filter.overdue && !isOverdue(issue, today)) return false;
    if (needle && !`#${issue.number} ${issue.title} ${issue.description ?? ''}`.toLowerCase().includes(needle)) return false;
    return true;
  });
}

export type SortKey = 'number' | 'status' | 'priority' | 'due' | 'created';
export interface Sort {
  key: SortKey;
  ascending: boolean;
}

/** Clicking the active column flips it; another column starts ascending. */
export function nextSort(current: Sort, key: SortKey): Sort {
  return current.key === key ? { key, ascending: !current.ascending } : { key, ascending: true };
}

export function sortIssues(issues: readonly IssueRow[], sort: Sort): IssueRow[] {
  const direction = sort.ascending ? 1 : -1;
  const rank = (table: Record<string, number>, value: string) => table[value] ?? 99;
  return [...issues].sort((a, b) => {
    let result = 0;
    if (sort.key === 'due' || sort.key === 'created') {
      const x = sort.key === 'due' ? (a.due_date ?? '') : a.created_at.slice(0, 10);
      const y = sort.key === 'due' ? (b.due_date ?? '') : b.created_at.slice(0, 10);
      // Empty values go last whatever the direction.
      if (!x !== !y) return x ? -1 : 1;
      result = x < y ? -1 : x > y ? 1 : 0;
    } else if (sort.key === 'status') {
      result = rank(STATUS_RANK, a.status) - rank(STATUS_RANK, b.status);
    } else if (sort.key === 'priority') {
      result = rank(PRIORITY_RANK, a.priority) - rank(PRIORITY_RANK, b.priority);
    }
    return result === 0 ? (a.number - b.number) * (sort.key === 'number' ? direction : 1) : result * direction;
  });
}

/**
 * A typed cost or schedule figure: commas removed and trimmed; empty, "-" or "+" clear it. Text
 * that is no number is refused (the stored value stays) rather than read as a clearing.
 */
export type ParsedFigure = { ok: true; value: number | null } | { ok: false };
export function parseFigure(typed: string, integer: boolean): ParsedFigure {
  const text = typed.replace(/,/g, '').trim();
  if (text === '' || text === '-' || text === '+') return { ok: true, value: null };
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(text)) return { ok: false };
  const value = Number(text);
  if (!Number.isFinite(value)) return { ok: false };
  return { ok: true, value: integer ? Math.trunc(value) : value };
}
