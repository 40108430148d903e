// The take-off difference report as a reader sees it: Korean text that extracts, every column
// inside the page, the header band on every page, rows flowing onto further pages.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { exportTakeoffDiffPdf, type TableReport } from './takeoffDiffPdf';

const NANUM = readFileSync('/usr/share/fonts/truetype/nanum/NanumGothic.ttf');
const PAGE_WIDTH = 841.89;
const MARGIN = 36;

interface Word {
  page: number;
  xMin: number;
  xMax: number;
  text: string;
}

function words(pdf: Uint8Array): Word[] {
  const file = join(mkdtempSync(join(tmpdir(), 'tdiff-')), 'report.pdf');
  writeFileSync(file, pdf);
  const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  const out: Word[] = [];
  let page = 0;
  for (const line of html.split('\n')) {
    if (line.includes('<page ')) page++;
    const m = /<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">(.*)<\/word>/.exec(line);
    if (m) out.push({ page, xMin: Number(m[1]), xMax: Number(m[2]), text: m[3]! });
  }
  return out;
}

// The report's eleven columns at their nominal widths (830 points, more than the 769.89 printable).
const WIDTHS: [string, number, 'left' | 'right'][] = [
  ['상태', 44, 'left'],
  ['분류', 80, 'left'],
  ['내용', 150, 'left'],
  ['측정종류', 50, 'left'],
  ['이전 수량', 70, 'right'],
  ['이후 수량', 70, 'right'],
  ['Δ수량', 64, 'right'],
  ['이전 금액', 78, 'right'],
  ['이후 금액', 78, 'right'],
  ['Δ금액', 70, 'right'],
  ['누계 Δ금액', 76, 'right'],
];

const report = (rows: string[][]): TableReport => ({
  title: '물량산출 차이 리포트',
  subtitle: '생성일 2026-12-17   ·   기준 확정 2026-12-01 09:30  →  비교 현재 · A-101.pdf',
  columns: WIDTHS.map(([title, width, align]) => ({ title, width, align })),
  rows,
  empty: '물량 차이가 없습니다.',
  summaryTitle: '요약',
  summaryLines: ['추가 45건', '삭제 0건', '변경 0건', '순 금액증감 ₩-123,456,789'],
});

describe('exportTakeoffDiffPdf', () => {
  it('writes the Korean title and keeps every column inside the page, over several pages', async () => {
    const rows = Array.from({ length: 45 }, (_, i) => [
      '추가',
      '바닥 마감 공사 구역',
      `구역 ${i} 에폭시 라이닝 두께 3mm 이상 시공 부위`,
      '면적',
      '1,234,567.00',
      '7,654,321.00',
      '+6,419,754.00',
      '-₩123,456,789',
      '₩987,654,321',
      '+1,111,111,110',
      '-₩9,876,543,210',
    ]);
    const found = words(await exportTakeoffDiffPdf(report(rows), { koreanFontBytes: NANUM }));
    const text = found.map((w) => w.text).join(' ');
    for (const expected of ['물량산출', '차이', '리포트', '확정', '요약', '45건']) expect(text).toContain(expected);
    const pages = new Set(found.map((w) => w.page)).size;
    expect(pages).toBeGreaterThan(1);
    expect(found.filter((w) => w.text === '누계').length).toBe(pages);
    for (const w of found) {
      expect(w.xMin, w.text).toBeGreaterThanOrEqual(MARGIN - 0.5);
      expect(w.xMax, w.text).toBeLessThanOrEqual(PAGE_WIDTH - MARGIN + 0.5);
    }
  }, 60_000);

  it('says so when nothing differs, and fails rather than writing Hangul in a standard font', async () => {
    expect(words(await exportTakeoffDiffPdf(report([]), { koreanFontBytes: NANUM })).map((w) => w.text)).toContain('없습니다.');
    await expect(exportTakeoffDiffPdf(report([]), { fontUrl: 'http://127.0.0.1:9/missing.ttf' })).rejects.toThrow();
  }, 60_000);
});
