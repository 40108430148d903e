// The PDF of a site form (both forms share one layout): A4 portrait, 44 pt margins, the title, two
// grey header lines, then the sections — tables with a header band and shaded rows, texts wrapped
// character by character (Hangul has no spaces to break at reliably). A page break comes before a
// section heading with under 40 pt left, a table header under 20, a row under 18, a text line under 15.
import { PDFDocument, rgb, type PDFFont, type PDFPage } from 'pdf-lib';
import { embedKoreanFont, type FontOptions } from '../export/exportFonts';
import { fitText } from '../export/takeoffDiffPdf';

export type FormSection =
  { kind: 'table'; heading: string; columns: readonly string[]; rows: readonly (readonly string[])[] } | { kind: 'text'; heading: string; text: string };

export interface FormPdfContent {
  title: string;
  headerLines: readonly [string, string];
  sections: readonly FormSection[];
  /** Shown for an empty table or text: "(없음)" / "(none)". */
  none: string;
}

const PAGE = { width: 595.28, height: 841.89 } as const;
const MARGIN = 44;
const CONTENT = PAGE.width - 2 * MARGIN;
const TITLE_SIZE = 18;
const HEADER_SIZE = 9.5;
const HEADING_SIZE = 11.5;
const BAND = 18;
const BAND_TEXT = 9;
const ROW = 18;
const CELL_TEXT = 10;
const TEXT_SIZE = 10;
const LINE = 14;
const CELL_PAD = 4;
const NEED = { heading: 40, band: 20, row: 18, line: 15 } as const;

const DARK = rgb(0.1, 0.11, 0.13);
const GREY = rgb(0.42, 0.45, 0.5);
const BAND_FILL = rgb(0.9, 0.91, 0.93);
const SHADE = rgb(0.96, 0.97, 0.98);

/**
 * The text cut into lines no wider than `width`, character by character, keeping its own line
 * breaks; an empty line stays as one.
 */
export function wrapChars(text: string, width: number, measure: (s: string) => number): string[] {
  const lines: string[] = [];
  for (const paragraph of text.replace(/\r\n?/g, '\n').split('\n')) {
    let line = '';
    for (const ch of Array.from(paragraph)) {
      if (line !== '' && measure(line + ch) > width) {
        lines.push(line);
        line = ch;
      } else {
        line += ch;
      }
    }
    lines.push(line);
  }
  return lines;
}

export async function formPdf(content: FormPdfContent, options: FontOptions = {}): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const texts = [
    content.title,
    ...content.headerLines,
    content.none,
    ...content.sections.flatMap((s) => (s.kind === 'table' ? [s.heading, ...s.columns, ...s.rows.flat()] : [s.heading, s.text])),
  ];
  const font: PDFFont = await embedKoreanFont(doc, texts, options);
  let page: PDFPage = doc.addPage([PAGE.width, PAGE.height]);
  let y = PAGE.height - MARGIN;
  const room = (need: number) => {
    if (y - need >= MARGIN) return;
    page = doc.addPage([PAGE.width, PAGE.height]);
    y = PAGE.height - MARGIN;
  };
  const write = (text: string, x: number, baseline: number, size: number, color = DARK) => page.drawText(text, { x, y: baseline, size, font, color });

  write(content.title, MARGIN, y - TITLE_SIZE, TITLE_SIZE);
  y -= TITLE_SIZE + 10;
  for (const line of content.headerLines) {
    write(fitText(font, line, HEADER_SIZE, CONTENT), MARGIN, y - HEADER_SIZE, HEADER_SIZE, GREY);
    y -= HEADER_SIZE + 5;
  }
  y -= 8;

  for (const section of content.sections) {
    room(NEED.heading);
    write(section.heading, MARGIN, y - HEADING_SIZE, HEADING_SIZE);
    y -= HEADING_SIZE + 8;
    if (section.kind === 'text') {
      const measure = (s: string) => font.widthOfTextAtSize(s, TEXT_SIZE);
      const lines = section.text.trim() === '' ? [content.none] : wrapChars(section.text, CONTENT - 4, measure);
      for (const line of lines) {
        room(NEED.line);
        write(line, MARGIN + 2, y - TEXT_SIZE - 2, TEXT_SIZE);
        y -= LINE;
      }
    } else {
      const width = CONTENT / section.columns.length;
      const band = () => {
        room(NEED.band);
        page.drawRectangle({ x: MARGIN, y: y - BAND, width: CONTENT, height: BAND, color: BAND_FILL });
        section.columns.forEach((title, i) =>
          write(fitText(font, title, BAND_TEXT, width - 2 * CELL_PAD), MARGIN + i * width + CELL_PAD, y - BAND + 5.5, BAND_TEXT, GREY),
        );
        y -= BAND;
      };
      band();
      const rows = section.rows.length === 0 ? [[content.none]] : section.rows;
      rows.forEach((row, index) => {
        const before = page;
        room(NEED.row);
        if (page !== before) band();
        if (index % 2 === 1) page.drawRectangle({ x: MARGIN, y: y - ROW, width: CONTENT, height: ROW, color: SHADE });
        row.forEach((cell, i) => write(fitText(font, cell, CELL_TEXT, width - 2 * CELL_PAD), MARGIN + i * width + CELL_PAD, y - ROW + 5, CELL_TEXT));
        y -= ROW;
      });
    }
    y -= 10;
  }
  return doc.save();
}
