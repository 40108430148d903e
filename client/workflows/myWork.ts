// "내 업무": the open items assigned to the user and the open RFIs in the user's court, across the
// user's projects, overdue first. Pure functions over the loaded rows.
import type { TextKey } from '../core/i18n/ko';
import { normalStatus, STATUS_LABEL, type IssueRow } from './issueModel';
import { normalRfiStatus, RFI_STATUS_LABEL, type RfiRow } from './rfiModel';

export type WorkKind = 'issue' | 'rfi';
const KIND_ORDER: Record<WorkKind, number> = { issue: 0, rfi: 1 };

export interface WorkEntry {
  kind: WorkKind;
  id: string;
  projectId: string;
  number: number;
  title: string;
  status: TextKey;
  due: string | null;
  overdue: boolean;
}

const CLOSED_RFI = new Set(['answered', 'closed', 'void']);

export function workEntries(issues: readonly IssueRow[], rfis: readonly RfiRow[], today: string): WorkEntry[] {
  const entries: WorkEntry[] = [
    ...issues
      .filter((issue) => normalStatus(issue.status) !== 'closed')
      .map((issue) => ({
        kind: 'issue' as const,
        id: issue.id,
        projectId: issue.project_id,
        number: issue.number,
        title: issue.title,
        status: STATUS_LABEL[normalStatus(issue.status)],
        due: issue.due_date,
      })),
    ...rfis
      .filter((rfi) => !CLOSED_RFI.has(rfi.status))
      .map((rfi) => ({
        kind: 'rfi' as const,
        id: rfi.id,
        projectId: rfi.project_id,
        number: rfi.number,
        title: rfi.subject,
        status: RFI_STATUS_LABEL[normalRfiStatus(rfi.status)],
        due: rfi.due_date,
      })),
  ].map((entry) => ({ ...entry, overdue: !!entry.due && entry.due < today }));
  return entries.sort(
    (a, b) =>
      Number(b.overdue) - Number(a.overdue) ||
      Number(!!b.due) - Number(!!a.due) ||
      (a.due ?? '').localeCompare(b.due ?? '') ||
      KIND_ORDER[a.kind] - KIND_ORDER[b.kind] ||
      a.number - b.number,
  );
}
