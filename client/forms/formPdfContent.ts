// What the PDF of a form shows, from the values in the form, in the interface language. The
// generation date is the local date: the UTC date is yesterday's in Korea before 09:00.
import type { Translate } from '../core/i18n/i18n';
import type { DailyLogBody, FormStatus, InspectionBody } from './formModel';
import { localDate } from './formModel';
import type { FormPdfContent } from './formPdf';

const SEP = '   ·   ';
const num = (n: number) => String(n);

function authorLine(t: Translate, author: string, status: FormStatus, now: Date): string {
  return `${t('pdf.author')} ${author}${SEP}${t('pdf.status')} ${t(`forms.status.${status}`)}${SEP}${t('pdf.generated')} ${localDate(now)}`;
}

export function dailyLogPdf(
  t: Translate,
  values: { date: string; weather: string | null; temperature: string | null; body: DailyLogBody; author: string; status: FormStatus },
  now: Date = new Date(),
): FormPdfContent {
  const { body } = values;
  return {
    title: t('daily.title'),
    headerLines: [
      `${t('daily.date')} ${values.date}${SEP}${t('daily.weather')} ${values.weather || '—'}${SEP}${t('daily.temperature')} ${values.temperature || '—'}`,
      authorLine(t, values.author, values.status, now),
    ],
    none: t('forms.none'),
    sections: [
      {
        kind: 'table',
        heading: t('daily.workforce'),
        columns: [t('daily.trade'), t('daily.count.column')],
        rows: body.workforce.map((r) => [r.trade, num(r.count)]),
      },
      {
        kind: 'table',
        heading: t('daily.equipment'),
        columns: [t('daily.equipmentName'), t('daily.equipmentCount')],
        rows: body.equipment.map((r) => [r.name, num(r.count)]),
      },
      {
        kind: 'table',
        heading: t('daily.materials'),
        columns: [t('daily.materialName'), t('daily.qty'), t('daily.unit')],
        rows: body.materials.map((r) => [r.name, num(r.qty), r.unit]),
      },
      { kind: 'text', heading: t('daily.workToday'), text: body.workToday },
      { kind: 'text', heading: t('daily.workTomorrow'), text: body.workTomorrow },
      { kind: 'text', heading: t('daily.notes'), text: body.notes },
      { kind: 'text', heading: t('daily.safety'), text: body.safety },
    ],
  };
}

export function inspectionPdf(
  t: Translate,
  values: { date: string; type: string | null; area: string | null; body: InspectionBody; author: string; status: FormStatus },
  now: Date = new Date(),
): FormPdfContent {
  const { body } = values;
  return {
    title: t('inspection.title'),
    headerLines: [
      `${t('inspection.date')} ${values.date}${SEP}${t('inspection.type')} ${values.type || '—'}${SEP}${t('inspection.area')} ${values.area || '—'}`,
      authorLine(t, values.author, values.status, now),
    ],
    none: t('forms.none'),
    sections: [
      {
        kind: 'table',
        heading: t('inspection.checklist'),
        columns: [t('inspection.category'), t('inspection.item'), t('inspection.result'), t('inspection.note')],
        rows: body.items.map((i) => [i.category, i.item, t(`inspection.result.${i.result}`), i.note]),
      },
      {
        kind: 'table',
        heading: t('inspection.defects'),
        columns: [t('inspection.location'), t('inspection.detail'), t('inspection.action')],
        rows: body.defects.map((d) => [d.location, d.detail, d.action]),
      },
      { kind: 'text', heading: t('inspection.overall'), text: body.overall },
    ],
  };
}

/** "{title}_{date}.pdf". */
export const formPdfName = (title: string, date: string) => `${title}_${date}.pdf`;
