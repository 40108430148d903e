// The CSV export of the shown submittals, in the current language, through the engine's CSV writer.
import type { Translate } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { exportDate } from './issueCsv';
import { localDate } from './issueModel';
import { memberName } from './memberName';
import { dispositionKey, normalSubmittalStatus, normalType, STATUS_KEY, TYPE_KEY, type SubmittalRow } from './submittalModel';

export function submittalCsvLines(t: Translate, rows: readonly SubmittalRow[], members: readonly MemberSummary[]): string[][] {
  return [
    [
      t('submittals.col.number'),
      t('submittals.col.title'),
      t('submittals.col.type'),
      t('submittals.col.status'),
      t('submittals.col.ball'),
      t('submittals.col.section'),
      t('submittals.col.revision'),
      t('submittals.col.disposition'),
      t('submittals.col.due'),
      t('submittals.col.created'),
    ],
    ...rows.map((row) => {
      const disposition = dispositionKey(row.final_disposition);
      return [
        String(row.number),
        row.title,
        t(TYPE_KEY[normalType(row.submittal_type)]),
        t(STATUS_KEY[normalSubmittalStatus(row.status)]),
        memberName(members, row.ball_in_court),
        row.spec_section || t('submittals.none'),
        String(row.revision ?? 0),
        disposition ? t(disposition) : '',
        exportDate(row.due_date),
        exportDate(row.created_at),
      ];
    }),
  ];
}

export function submittalCsvFileName(now: Date = new Date()): string {
  return `SUBMITTAL_${localDate(now).replace(/-/g, '')}.csv`;
}
