// "내 업무": the open items assigned to the user, the open RFIs in the user's court and the open
// submittals that wait for the user, across the user's projects, overdue first. Pure functions over
// the loaded rows.
import type { TextKey } from '../core/i18n/ko';
import { normalStatus, STATUS_LABEL, type IssueRow } from './issueModel';
import { normalRfiStatus, RFI_STATUS_LABEL, type RfiRow } from './rfiModel';
import { isOpenSubmittal, normalSubmittalStatus, STATUS_KEY as SUBMITTAL_STATUS_LABEL, type SubmittalRow } from './submittalModel';

export type WorkKind = 'issue' | 'rfi' | 'submittal';
const KIND_ORDER: Record<WorkKind, number> = { issue: 0, rfi: 1, submittal: 2 };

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

export function workEntries(issues: readonly IssueRow[], rfis: readonly RfiRow[], submittals: readonly SubmittalRow[], today: string): WorkEntry[] {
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
    ...submittals
      .filter((item) => isOpenSubmittal(item.status))
      .map((item) => ({
        kind: 'submittal' as const,
        id: item.id,
        projectId: item.project_id,
        number: item.number,
        title: item.title,
        status: SUBMITTAL_STATUS_LABEL[normalSubmittalStatus(item.status)],
        due: item.due_date,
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
