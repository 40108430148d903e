// The take-off difference report: A4 landscape, one header band per page, a row per listed entry,
// the summary at the end. Columns are laid out to the printable width (the nominal widths add up
// to more than the page holds) and every text is written in the client's own NanumGothic.
import { PDFDocument, rgb, type PDFFont, type PDFPage } from 'pdf-lib';
import type { DiffEntry, DiffSummary, VersionsEngine } from '../../core/engine/versions';
import { koreanText } from '../../core/i18n/i18n';
import { embedKoreanFont, type FontOptions } from '../../export/exportFonts';
import { amountOf, kindLabel, moneyText, quantityOf, reportMoneyText, signedText, statusLabel } from './diffText';

export const PDF_MEDIA_TYPE = 'application/pdf';

const PAGE = { width: 841.89, height: 595.28 } as const;
const MARGIN = 36;
const PRINTABLE = PAGE.width - 2 * MARGIN;
const BAND = 24;
const ROW = 20;
const TEXT_SIZE = 8.5;
const CELL_PAD = 3;
const ROW_BOTTOM_RESERVE = 40;
const SUMMARY_RESERVE = 80;

const TITLE_COLOUR = rgb(0.08, 0.09, 0.1);
const MUTED = rgb(0.4, 0.43, 0.48);
const BAND_COLOUR = rgb(0.93, 0.95, 0.97);
const HEAD_TEXT = rgb(0.25, 0.28, 0.33);
const CELL_TEXT = rgb(0.12, 0.13, 0.15);
const RULE = rgb(0.9, 0.91, 0.93);

type Align = 'left' | 'right';
interface Column {
  title: string;
  width: number;
  align: Align;
  cell(entry: DiffEntry): string;
}

export interface DiffReportLabels {
  /** The baseline's name (its snapshot label). */
  before: string;
  /** "현재", with " · <file name>" when a file is open. */
  after: string;
}

type Engine = Pick<VersionsEngine, 'formatGrouped'>;

/** The nominal widths (830 points in all) scaled to the printable width, proportions kept. */
function columns(engine: Engine): Column[] {
  const quantity = (v: number) => engine.formatGrouped(v, 2);
  const nominal: [string, number, Align, (e: DiffEntry) => string][] = [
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
  const total = nominal.reduce((sum, [, width]) => sum + width, 0);
  const scale = Math.min(1, PRINTABLE / total);
  return nominal.map(([key, width, align, cell]) => ({ title: koreanText(key as Parameters<typeof koreanText>[0]), width: width * scale, align, cell }));
}

/** The longest prefix that, followed by "…", fits; the text itself when it fits; "…" when nothing does. */
export function fitText(font: PDFFont, text: string, size: number, width: number): string {
  if (font.widthOfTextAtSize(text, size) <= width) return text;
  const chars = Array.from(text);
  let low = 0;
  let high = chars.length;
  while (low < high) {
    const mid = Math.ceil((low + high) / 2);
    if (font.widthOfTextAtSize(`${chars.slice(0, mid).join('')}…`, size) <= width) low = mid;
    else high = mid - 1;
  }
  return `${chars.slice(0, low).join('')}…`;
}

function utcDate(at: Date): string {
  return at.toISOString().slice(0, 10);
}

/** "takeoff-diff-<UTC date>.pdf". */
export function takeoffDiffFileName(at: Date): string {
  return `takeoff-diff-${utcDate(at)}.pdf`;
}

export async function exportTakeoffDiffPdf(
  engine: Engine,
  entries: readonly DiffEntry[],
  summary: DiffSummary,
  labels: DiffReportLabels,
  options: FontOptions & { now?: Date } = {},
): Promise<Uint8Array> {
  const now = options.now ?? new Date();
  const cols = columns(engine);
  const title = koreanText('tdiff.report.title');
  const subtitle = `${koreanText('tdiff.report.generated', { date: utcDate(now) })}   ·   ${koreanText('tdiff.report.sides', { before: labels.before, after: labels.after })}`;
  const summaryLines = [
    koreanText('tdiff.report.added', { n: summary.addedCount }),
    koreanText('tdiff.report.removed', { n: summary.removedCount }),
    koreanText('tdiff.report.changed', { n: summary.changedCount }),
    koreanText('tdiff.report.net', { money: moneyText(engine, summary.totalDeltaAmount) }),
  ];
  const cells = entries.map((entry) => cols.map((col) => col.cell(entry)));
  const doc = await PDFDocument.create();
  const font = await embedKoreanFont(
    doc,
    [title, subtitle, koreanText('tdiff.report.empty'), koreanText('tdiff.report.summary'), ...summaryLines, ...cols.map((c) => c.title), ...cells.flat()],
    options,
  );

  const drawCell = (page: PDFPage, text: string, col: Column, left: number, y: number, size: number, color: ReturnType<typeof rgb>) => {
    const shown = fitText(font, text, size, col.width - 2 * CELL_PAD);
    const x = col.align === 'left' ? left + CELL_PAD : left + col.width - CELL_PAD - font.widthOfTextAtSize(shown, size);
    page.drawText(shown, { x, y, size, font, color });
  };
  const newPage = (): { page: PDFPage; y: number } => ({ page: doc.addPage([PAGE.width, PAGE.height]), y: PAGE.height - MARGIN });
  const band = (page: PDFPage, top: number): number => {
    const bottom = top - BAND;
    page.drawRectangle({ x: MARGIN, y: bottom, width: PRINTABLE, height: BAND, color: BAND_COLOUR });
    let left = MARGIN;
    for (const col of cols) {
      drawCell(page, col.title, col, left, bottom + 8, TEXT_SIZE, HEAD_TEXT);
      left += col.width;
    }
    return bottom;
  };

  let { page, y } = newPage();
  page.drawText(title, { x: MARGIN, y: y - 17, size: 17, font, color: TITLE_COLOUR });
  y -= 17 + 10;
  page.drawText(fitText(font, subtitle, 10, PRINTABLE), { x: MARGIN, y: y - 10, size: 10, font, color: MUTED });
  y = band(page, y - 10 - 12);

  if (cells.length === 0) {
    page.drawText(koreanText('tdiff.report.empty'), { x: MARGIN, y: y - 20, size: 11, font, color: CELL_TEXT });
    y -= 28;
  }
  for (const row of cells) {
    if (y - ROW < MARGIN + ROW_BOTTOM_RESERVE) {
      ({ page, y } = newPage());
      y = band(page, y);
    }
    const bottom = y - ROW;
    let left = MARGIN;
    row.forEach((text, i) => {
      const col = cols[i]!;
      drawCell(page, text, col, left, bottom + 6, TEXT_SIZE, CELL_TEXT);
      left += col.width;
    });
    page.drawLine({ start: { x: MARGIN, y: bottom }, end: { x: MARGIN + PRINTABLE, y: bottom }, thickness: 0.3, color: RULE });
    y = bottom;
  }

  if (y - SUMMARY_RESERVE < MARGIN) ({ page, y } = newPage());
  y -= 24;
  page.drawText(koreanText('tdiff.report.summary'), { x: MARGIN, y, size: 12, font, color: TITLE_COLOUR });
  for (const line of summaryLines) {
    y -= 16;
    page.drawText(line, { x: MARGIN, y, size: 10, font, color: HEAD_TEXT });
  }
  return doc.save();
}
