// The take-off difference report as a PDF: A4 landscape, the title and a subtitle on the first
// page, a header band on every page, one row per entry, the summary at the end. The content comes
// ready-made (measure/diff/takeoffDiffReport.ts); this module only lays it out. Columns are scaled
// to the printable width (the nominal widths add up to more than the page holds), and every text is
// written in the client's own NanumGothic: there is no standard-font fallback, which cannot write Hangul.
import { PDFDocument, rgb, type PDFFont, type PDFPage } from 'pdf-lib';
import { embedKoreanFont, type FontOptions } from './exportFonts';

export const PDF_MEDIA_TYPE = 'application/pdf';

export interface ReportColumn {
  title: string;
  /** Nominal width in points; all columns are scaled together to the printable width. */
  width: number;
  align: 'left' | 'right';
}

export interface TableReport {
  title: string;
  subtitle: string;
  columns: readonly ReportColumn[];
  rows: readonly (readonly string[])[];
  /** Shown under the header band when there are no rows. */
  empty: string;
  summaryTitle: string;
  summaryLines: readonly string[];
}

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

export async function exportTakeoffDiffPdf(report: TableReport, options: FontOptions = {}): Promise<Uint8Array> {
  const total = report.columns.reduce((sum, c) => sum + c.width, 0);
  const scale = total > PRINTABLE ? PRINTABLE / total : 1;
  const cols = report.columns.map((c) => ({ ...c, width: c.width * scale }));
  const doc = await PDFDocument.create();
  const texts = [report.title, report.subtitle, report.empty, report.summaryTitle, ...report.summaryLines, ...cols.map((c) => c.title), ...report.rows.flat()];
  const font = await embedKoreanFont(doc, texts, options);

  const drawCell = (page: PDFPage, text: string, col: ReportColumn, left: number, y: number, color: ReturnType<typeof rgb>) => {
    const shown = fitText(font, text, TEXT_SIZE, col.width - 2 * CELL_PAD);
    const x = col.align === 'left' ? left + CELL_PAD : left + col.width - CELL_PAD - font.widthOfTextAtSize(shown, TEXT_SIZE);
    page.drawText(shown, { x, y, size: TEXT_SIZE, font, color });
  };
  const newPage = (): { page: PDFPage; y: number } => ({ page: doc.addPage([PAGE.width, PAGE.height]), y: PAGE.height - MARGIN });
  /** Draws the band with its top at `top`; answers its bottom. */
  const band = (page: PDFPage, top: number): number => {
    const bottom = top - BAND;
    page.drawRectangle({ x: MARGIN, y: bottom, width: PRINTABLE, height: BAND, color: BAND_COLOUR });
    let left = MARGIN;
    for (const col of cols) {
      drawCell(page, col.title, col, left, bottom + 8, HEAD_TEXT);
      left += col.width;
    }
    return bottom;
  };

  let { page, y } = newPage();
  page.drawText(report.title, { x: MARGIN, y: y - 17, size: 17, font, color: TITLE_COLOUR });
  y -= 17 + 10;
  page.drawText(fitText(font, report.subtitle, 10, PRINTABLE), { x: MARGIN, y: y - 10, size: 10, font, color: MUTED });
  y = band(page, y - 10 - 12);

  if (report.rows.length === 0) {
    page.drawText(report.empty, { x: MARGIN, y: y - 20, size: 11, font, color: CELL_TEXT });
    y -= 28;
  }
  for (const row of report.rows) {
    if (y - ROW < MARGIN + ROW_BOTTOM_RESERVE) {
      ({ page, y } = newPage());
      y = band(page, y);
    }
    const bottom = y - ROW;
    let left = MARGIN;
    cols.forEach((col, i) => {
      drawCell(page, row[i] ?? '', col, left, bottom + 6, CELL_TEXT);
      left += col.width;
    });
    page.drawLine({ start: { x: MARGIN, y: bottom }, end: { x: MARGIN + PRINTABLE, y: bottom }, thickness: 0.3, color: RULE });
    y = bottom;
  }

  if (y - SUMMARY_RESERVE < MARGIN) ({ page, y } = newPage());
  y -= 24;
  page.drawText(report.summaryTitle, { x: MARGIN, y, size: 12, font, color: TITLE_COLOUR });
  for (const line of report.summaryLines) {
    y -= 16;
    page.drawText(line, { x: MARGIN, y, size: 10, font, color: HEAD_TEXT });
  }
  return doc.save();
}
