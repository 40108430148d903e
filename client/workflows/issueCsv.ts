// The CSV export of the shown inspection items: the cells in the current language, written by the
// engine's CSV writer (which guards formula-like cells); the file carries a byte-order mark.
import { koreanText, type Translate } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { localDate, normalPriority, normalStatus, PRIORITY_LABEL, STATUS_LABEL, type IssueRow } from './issueModel';
import { memberName } from './memberName';

const SEVERITY_LABEL: Record<string, Parameters<Translate>[0]> = {
  observation: 'issues.severity.observation',
  minor: 'issues.severity.minor',
  major: 'issues.severity.major',
  critical: 'issues.severity.critical',
};

/** yyyy-mm-dd: a date text as it is, a timestamp as its local date. */
export function exportDate(value: string | null): string {
  if (!value) return '';
  if (/^\d{4}-\d{2}-\d{2}$/.test(value)) return value;
  const parsed = new Date(value);
  return Number.isNaN(parsed.getTime()) ? value.slice(0, 10) : localDate(parsed);
}

function severityText(t: Translate, severity: string | null): string {
  const key = severity ? SEVERITY_LABEL[severity] : undefined;
  return key ? t(key) : '';
}

export function issueCsvLines(t: Translate, issues: readonly IssueRow[], members: readonly MemberSummary[]): string[][] {
  const head = ['number', 'drawing', 'title', 'status', 'priority', 'severity', 'assignee', 'due', 'creator', 'created', 'description'] as const;
  return [
    head.map((column) => t(`issues.csv.${column}`)),
    ...issues.map((issue) => [
      String(issue.number),
      issue.chain_id?.slice(0, 8) ?? '',
      issue.title,
      t(STATUS_LABEL[normalStatus(issue.status)]),
      t(PRIORITY_LABEL[normalPriority(issue.priority)]),
      severityText(t, issue.severity),
      memberName(members, issue.assignee),
      exportDate(issue.due_date),
      memberName(members, issue.created_by),
      exportDate(issue.created_at),
      issue.description ?? '',
    ]),
  ];
}

/** The file name by the local date, in Korean whatever the interface language. */
export function issueCsvFileName(now: Date = new Date()): string {
  return koreanText('issues.csvFileName', { date: localDate(now).replace(/-/g, '') });
}

export function saveCsv(text: string, fileName: string): void {
  const url = URL.createObjectURL(new Blob(['\uFEFF', text], { type: 'text/csv;charset=utf-8;' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
