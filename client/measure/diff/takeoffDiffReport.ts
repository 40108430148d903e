// What the take-off difference report says: its title, the line naming both sides, the columns
// with their nominal widths, one row of texts per entry and the summary. The PDF writer lays it out.
import type { DiffEntry, DiffSummary, VersionsEngine } from '../../core/engine/versions';
import { koreanText as k } from '../../core/i18n/i18n';
import type { TextKey } from '../../core/i18n/ko';
import { amountOf, kindLabel, moneyText, quantityOf, reportMoneyText, signedText, statusLabel } from './diffText';

export interface ReportSides {
  /** The baseline's name (its snapshot label). */
  before: string;
  /** "현재", with " · <file name>" when a file is open. */
  after: string;
}

type Engine = Pick<VersionsEngine, 'formatGrouped'>;
type Cell = (entry: DiffEntry) => string;

const utcDate = (at: Date) => at.toISOString().slice(0, 10);

/** "takeoff-diff-<UTC date>.pdf". */
export function takeoffDiffFileName(at: Date): string {
  return `takeoff-diff-${utcDate(at)}.pdf`;
}

export interface TakeoffDiffReport {
  title: string;
  subtitle: string;
  columns: { title: string; width: number; align: 'left' | 'right' }[];
  rows: string[][];
  empty: string;
  summaryTitle: string;
  summaryLines: string[];
}

/** Writes a report to PDF bytes (the export layer's writer, handed in by the view). */
export type DiffReportWriter = (report: TakeoffDiffReport) => Promise<Uint8Array>;

export function takeoffDiffReport(engine: Engine, entries: readonly DiffEntry[], summary: DiffSummary, sides: ReportSides, now: Date): TakeoffDiffReport {
  const quantity = (v: number) => engine.formatGrouped(v, 2);
  const columns: [TextKey, number, 'left' | 'right', Cell][] = [
    ['tdiff.col.status', 44, 'left', (e) => statusLabel(e.status)],
    ['tdiff.col.subject', 80, 'left', (e) => e.subject],
    ['tdiff.col.label', 150, 'left', (e) => e.label],
    ['tdiff.col.kind', 50, 'left', (e) => kindLabel(e.measureKind)],
    ['tdiff.col.beforeQuantity', 70, 'right', (e) => quantity(quantityOf(e, 'before'))],
    ['tdiff.col.afterQuantity', 70, 'right', (e) => quantity(quantityOf(e, 'after'))],
    ['tdiff.col.deltaQuantity', 64, 'right', (e) => signedText(engine, e.deltaQuantity, 2)],
    ['tdiff.col.beforeAmount', 78, 'right', (e) => reportMoneyText(engine, amountOf(e, 'before'))],
    ['tdiff.col.afterAmount', 78, 'right', (e) => reportMoneyText(engine, amountOf(e, 'after'))],
    ['tdiff.col.deltaAmount', 70, 'right', (e) => signedText(engine, e.deltaAmount, 0)],
    ['tdiff.col.running', 76, 'right', (e) => reportMoneyText(engine, e.runningAmount)],
  ];
  return {
    title: k('tdiff.report.title'),
    subtitle: `${k('tdiff.report.generated', { date: utcDate(now) })}   ·   ${k('tdiff.report.sides', { before: sides.before, after: sides.after })}`,
    columns: columns.map(([key, width, align]) => ({ title: k(key), width, align })),
    rows: entries.map((entry) => columns.map(([, , , cell]) => cell(entry))),
    empty: k('tdiff.report.empty'),
    summaryTitle: k('tdiff.report.summary'),
    summaryLines: [
      k('tdiff.report.added', { n: summary.addedCount }),
      k('tdiff.report.removed', { n: summary.removedCount }),
      k('tdiff.report.changed', { n: summary.changedCount }),
      k('tdiff.report.net', { money: moneyText(engine, summary.totalDeltaAmount) }),
    ],
  };
}
