// The CSV export of the shown RFIs, in the current language; the engine's CSV writer quotes the
// cells and guards formula-like ones.
import { koreanText, type Translate } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { localDate } from './issueModel';
import { exportDate } from './issueCsv';
import { memberName } from './memberName';
import { normalRfiPriority, normalRfiStatus, RFI_PRIORITY_LABEL, RFI_STATUS_LABEL, type RfiRow } from './rfiModel';

export function rfiCsvLines(t: Translate, rfis: readonly RfiRow[], members: readonly MemberSummary[]): string[][] {
  const head = ['number', 'subject', 'status', 'priority', 'ball', 'discipline', 'due', 'created', 'answer'] as const;
  return [
    head.map((column) => t(`rfis.col.${column}`)),
    ...rfis.map((rfi) => [
      String(rfi.number),
      rfi.subject,
      t(RFI_STATUS_LABEL[normalRfiStatus(rfi.status)]),
      t(RFI_PRIORITY_LABEL[normalRfiPriority(rfi.priority)]),
      memberName(members, rfi.ball_in_court) || t('rfis.unassigned'),
      rfi.discipline?.trim() || t('rfis.none'),
      exportDate(rfi.due_date),
      exportDate(rfi.created_at),
      rfi.answer ?? '',
    ]),
  ];
}

/** "RFI_{yyyymmdd}.csv" by the local date. */
export function rfiCsvFileName(now: Date = new Date()): string {
  return koreanText('rfis.csvFileName', { date: localDate(now).replace(/-/g, '') });
}
