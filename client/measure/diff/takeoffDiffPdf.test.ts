// The take-off difference report as a reader sees it: Korean text that extracts, every column
// inside the page, rows flowing onto further pages.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { loadEngineForNode } from '../../core/engine/node';
import type { DiffItem, VersionsEngine } from '../../core/engine/versions';
import { exportTakeoffDiffPdf, takeoffDiffFileName } from './takeoffDiffPdf';

const NANUM = readFileSync('/usr/share/fonts/truetype/nanum/NanumGothic.ttf');
const PAGE_WIDTH = 841.89;
const MARGIN = 36;

let engine: VersionsEngine;
beforeAll(async () => {
  engine = (await loadEngineForNode()).versions;
});

const item = (subject: string, label: string, quantity: number, amount: number): DiffItem => ({
  itemKey: `${subject}∥${label}∥area`,
  subject,
  label,
  measureKind: 'area',
  unit: '㎡',
  quantity,
  amount,
});

function words(pdf: Uint8Array): { page: number; xMin: number; xMax: number; text: string }[] {
  const dir = mkdtempSync(join(tmpdir(), 'tdiff-'));
  const file = join(dir, 'report.pdf');
  writeFileSync(file, pdf);
  const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  const out: { page: number; xMin: number; xMax: number; text: string }[] = [];
  let page = 0;
  for (const line of html.split('\n')) {
    if (line.includes('<page ')) page++;
    const m = /<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">(.*)<\/word>/.exec(line);
    if (m) out.push({ page, xMin: Number(m[1]), xMax: Number(m[2]), text: m[3]! });
  }
  return out;
}

describe('exportTakeoffDiffPdf', () => {
  it('writes the Korean title and every column inside the page, over several pages', async () => {
    const before = Array.from({ length: 30 }, (_, i) => item('바닥 마감', `구역 ${i} 에폭시 라이닝 두께 3mm 이상 시공 부위`, 1000 + i, 12_345_678 + i));
    const after = [
      ...before.slice(0, 10).map((b) => ({ ...b, quantity: b.quantity * 2, amount: b.amount * 2 })),
      ...Array.from({ length: 20 }, (_, i) => item('벽체', `신규 ${i}`, 5, 99_999_999)),
    ];
    const diff = engine.compareTakeoff(before, after);
    const pdf = await exportTakeoffDiffPdf(
      engine,
      diff.ordered,
      diff.summary,
      { before: '확정 2026-12-01 09:30', after: '현재 · A-101.pdf' },
      { koreanFontBytes: NANUM, now: new Date('2026-12-17T01:00:00Z') },
    );
    const found = words(pdf);
    const text = found.map((w) => w.text).join(' ');
    expect(text).toContain('물량산출 차이 리포트');
    expect(text).toContain('확정 2026-12-01 09:30');
    expect(text).toContain('요약');
    expect(text).toContain('추가 20건');
    expect(new Set(found.map((w) => w.page)).size).toBeGreaterThan(1);
    // Header band on every page, every word between the margins.
    expect(found.filter((w) => w.text === '누계').length).toBe(new Set(found.map((w) => w.page)).size);
    for (const w of found) {
      expect(w.xMin, w.text).toBeGreaterThanOrEqual(MARGIN - 0.5);
      expect(w.xMax, w.text).toBeLessThanOrEqual(PAGE_WIDTH - MARGIN + 0.5);
    }
    expect(takeoffDiffFileName(new Date('2026-12-17T23:30:00Z'))).toBe('takeoff-diff-2026-12-17.pdf');
  }, 60_000);

  it('says so when nothing differs, and fails rather than writing Hangul in a standard font', async () => {
    const diff = engine.compareTakeoff([], []);
    const pdf = await exportTakeoffDiffPdf(engine, diff.ordered, diff.summary, { before: 'b', after: 'a' }, { koreanFontBytes: NANUM });
    expect(words(pdf).map((w) => w.text)).toContain('없습니다.');
    await expect(exportTakeoffDiffPdf(engine, [], diff.summary, { before: 'b', after: 'a' }, { fontUrl: 'http://127.0.0.1:9/missing.ttf' })).rejects.toThrow();
  });
});
