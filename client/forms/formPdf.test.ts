// The PDF of a form as a reader sees it (pdftotext): Korean text that extracts, a long text wrapped
// character by character inside the page and flowing onto further pages, the local date on the
// first page.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { translate, type TextVars } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';
import { readDailyBody } from './formModel';
import { formPdf, wrapChars } from './formPdf';
import { dailyLogPdf } from './formPdfContent';

const NANUM = readFileSync('/usr/share/fonts/truetype/nanum/NanumGothic.ttf');
const t = (key: TextKey, vars?: TextVars) => translate('ko', key, vars);
const zone = process.env.TZ;
afterEach(() => {
  process.env.TZ = zone;
});

interface Word {
  page: number;
  xMin: number;
  xMax: number;
  text: string;
}
function read(pdf: Uint8Array): { pages: string[]; words: Word[] } {
  const file = join(mkdtempSync(join(tmpdir(), 'form-pdf-')), 'form.pdf');
  writeFileSync(file, pdf);
  const pages = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' })
    .split('\f')
    .filter((p) => p.trim() !== '');
  const words: Word[] = [];
  let page = 0;
  for (const line of execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' }).split('\n')) {
    if (line.includes('<page ')) page++;
    const m = /<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">(.*)<\/word>/.exec(line);
    if (m) words.push({ page, xMin: Number(m[1]), xMax: Number(m[2]), text: m[3]! });
  }
  return { pages, words };
}

describe('wrapChars', () => {
  const measure = (s: string) => Array.from(s).length; // one unit per character
  it.each([
    ['가나다라마바', 4, ['가나다라', '마바']],
    ['가나\n\n다', 4, ['가나', '', '다']],
    ['', 4, ['']],
    ['공백 없는긴문장', 3, ['공백 ', '없는긴', '문장']],
  ])('%j at width %d', (text, width, lines) => {
    expect(wrapChars(text, width, measure)).toEqual(lines);
  });
});

describe('form PDF', () => {
  it('wraps a long Korean log inside the page, paginates, and prints the local date', async () => {
    process.env.TZ = 'Asia/Seoul';
    const paragraph = '지하1층 기초 콘크리트 타설 전 철근 배근 상태와 피복 두께를 확인하고 거푸집 긴결재 간격을 재점검하였음. ';
    const body = readDailyBody({
      workforce: Array.from({ length: 12 }, (_, i) => ({ trade: `공종${i + 1}`, count: i + 1 })),
      workToday: paragraph.repeat(40),
      notes: '첫 줄\n둘째 줄',
    });
    const content = dailyLogPdf(
      t,
      { date: '2024-05-02', weather: '맑음', temperature: '최저 5℃', body, author: '나', status: 'draft' },
      // 07:30 in Seoul on 2 May: still 1 May in UTC.
      new Date('2024-05-01T22:30:00Z'),
    );
    const { pages, words } = read(await formPdf(content, { koreanFontBytes: NANUM }));
    expect(pages.length).toBeGreaterThan(1);
    expect(pages[0]).toContain('작업일보');
    expect(pages[0]).toMatch(/생성\s+2024-05-02/);
    expect(pages[0]).not.toContain('2024-05-01');
    expect(pages[0]).toContain('공종12');
    // Every word lies between the margins.
    for (const word of words) {
      expect(word.xMin, word.text).toBeGreaterThanOrEqual(44 - 0.5);
      expect(word.xMax, word.text).toBeLessThanOrEqual(595.28 - 44 + 0.5);
    }
    // The long text continues on a later page, and the own line breaks are kept.
    expect(words.some((w) => w.page > 1 && w.text.includes('철근'))).toBe(true);
    const all = pages.join('\n');
    expect(all).toMatch(/첫\s*줄\s*\n\s*둘째\s*줄/);
    expect(all).toContain('(없음)');
  }, 60_000);
});
