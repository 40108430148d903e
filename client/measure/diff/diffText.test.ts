import { beforeAll, describe, expect, it } from 'vitest';
import { loadEngineForNode } from '../../core/engine/node';
import type { VersionsEngine } from '../../core/engine/versions';
import { deltaQuantityTip, moneyText, percentText, reportMoneyText, signedText } from './diffText';
import { baselineStore, captureBaseline } from './takeoffBaseline';

let engine: VersionsEngine;
beforeAll(async () => {
  engine = (await loadEngineForNode()).versions;
});

describe('take-off difference texts', () => {
  it('writes deltas, money and percentages as the panel shows them', () => {
    const cases: [string, string][] = [
      [signedText(engine, 0, 2), '0'],
      [signedText(engine, Number.NaN, 2), '0'],
      [signedText(engine, 1234.5, 2), '+1,234.50'],
      [signedText(engine, -0.004, 2), '0'],
      [signedText(engine, -1234.4, 0), '-1,234'],
      [moneyText(engine, -1234.4), '₩-1,234'],
      [moneyText(engine, 1_000_000), '₩1,000,000'],
      [reportMoneyText(engine, -1234.4), '-₩1,234'],
      [percentText(engine, null), '신규'],
      [percentText(engine, 12.345), '+12.3%'],
      [percentText(engine, -5), '-5.0%'],
      [deltaQuantityTip(['area', 'count']), 'Δ면적 · Δ개수'],
      [deltaQuantityTip([]), 'Δ수량'],
    ];
    for (const [actual, expected] of cases) expect(actual).toBe(expected);
  });

  it('keeps a captured baseline in the store and finds it again', async () => {
    const memory = new Map<string, unknown>();
    const store = baselineStore({
      get: async <T>(key: string) => memory.get(key) as T | undefined,
      set: async (key, value) => void memory.set(key, structuredClone(value)),
      delete: async (key) => void memory.delete(key),
      keys: async (prefix) => [...memory.keys()].filter((k) => k.startsWith(prefix)),
    });
    const baseline = captureBaseline(
      [{ itemKey: 'a∥b∥count', subject: 'a', label: 'b', measureKind: 'count', unit: '개', quantity: 1, amount: 0 }],
      new Date(2026, 11, 17, 9, 5),
    );
    expect(baseline.label).toBe('확정 2026-12-17 09:05');
    await store.save('tdiff:file:A.pdf', baseline);
    expect(await store.load('tdiff:file:A.pdf')).toEqual(baseline);
    memory.set('tdiff:file:B.pdf', { label: 1 });
    expect(await store.load('tdiff:file:B.pdf')).toBeNull();
    await store.clear('tdiff:file:A.pdf');
    expect(await store.load('tdiff:file:A.pdf')).toBeNull();
  });
});

describe('take-off difference report', () => {
  it('names each side once and writes one row of texts per entry', async () => {
    const { takeoffDiffReport, takeoffDiffFileName } = await import('./takeoffDiffReport');
    const item = (label: string, quantity: number, amount: number) => ({
      itemKey: `벽∥${label}∥length`,
      subject: '벽',
      label,
      measureKind: 'length' as const,
      unit: 'm',
      quantity,
      amount,
    });
    const diff = engine.compareTakeoff([item('a', 10, 1000)], [item('a', 12, 900), item('b', 1, 50)]);
    const report = takeoffDiffReport(
      engine,
      diff.ordered,
      diff.summary,
      { before: '확정 2026-12-01 09:30', after: '현재 · A.pdf' },
      new Date('2026-12-17T01:00:00Z'),
    );
    expect(report.subtitle).toBe('생성일 2026-12-17   ·   기준 확정 2026-12-01 09:30  →  비교 현재 · A.pdf');
    expect(report.rows).toEqual([
      ['추가', '벽', 'b', '길이', '0.00', '1.00', '+1.00', '₩0', '₩50', '+50', '₩50'],
      ['변경', '벽', 'a', '길이', '10.00', '12.00', '+2.00', '₩1,000', '₩900', '-100', '-₩50'],
    ]);
    expect(report.summaryLines).toEqual(['추가 1건', '삭제 0건', '변경 1건', '순 금액증감 ₩-50']);
    expect(takeoffDiffFileName(new Date('2026-12-17T23:30:00Z'))).toBe('takeoff-diff-2026-12-17.pdf');
  });
});
