// The AI panel's kernels: command routing, the change summary and a finding's promotion.
import { describe, expect, it } from 'vitest';
import type { Finding } from '../axRecords';
import { outputTypeOf } from '../axRecords';
import { summaryMarkdown, summarySections } from './changeSummary';
import { routeCommand } from './commandRouting';
import { promotionBody, promotionPin, promotionPriority, promotionTitle } from './promotion';

const page = { fileId: 'f0', pageIndex: 0 };
const finding = (fields: Partial<Finding>): Finding => ({
  id: 'x',
  status: 'pending',
  createdAt: 0,
  region: [{ x: 0.2, y: 0.4 }],
  category: 'mismatch',
  severity: 'warning',
  description: '치수 불일치',
  confidence: 0.5,
  page,
  ...fields,
});

describe('command routing', () => {
  it.each([
    ['배근 확인해줘', true, 'review'],
    ['D25 철근 10m 몇 kg?', true, 'calc'],
    ['피복 두께', true, 'calc'],
    ['축척 맞춰줘', false, 'scale'],
    ['Set the SCALE', false, 'scale'],
    ['축척 맞춰줘', true, 'question'],
    ['출입문은 몇 개?', false, 'question'],
  ] as const)('%s (calibrated %s) → %s', (text, calibrated, route) => {
    expect(routeCommand(text, calibrated)).toBe(route);
  });
});

describe('change summary', () => {
  it('orders sections by type and findings by severity, keeping equal ones in order', () => {
    const findings = [
      finding({ id: 'a', category: 'other', severity: 'info', description: 'a' }),
      finding({ id: 'b', category: 'change', severity: 'info', description: 'b' }),
      finding({ id: 'c', category: 'missing', severity: 'error', description: 'c' }),
      finding({ id: 'd', category: 'mismatch', severity: 'error', description: 'd' }),
      finding({ id: 'e', category: 'mismatch', severity: 'info', description: 'e' }),
      finding({ id: 'f', category: 'mismatch', severity: 'error', description: 'f', status: 'rejected' }),
    ];
    expect(summarySections(findings).map((s) => [s.type, s.findings.map((f) => f.id)])).toEqual([
      ['모순', ['d', 'b', 'e']],
      ['누락', ['c']],
      ['이상치', ['a']],
    ]);
    expect(outputTypeOf({ category: 'change' })).toBe('모순');
  });

  it('writes the Markdown with the local date and cut titles', () => {
    const long = '가'.repeat(100);
    const text = summaryMarkdown(
      [
        finding({
          description: long,
          requiresEngineerReview: true,
          kdsRef: { clause: 'KDS 1', version: '2022' },
          evidence: { summary: '근거', sources: [{ label: 'A', value: '1' }] },
        }),
      ],
      new Date(2026, 0, 1, 0, 30),
    );
    expect(text.split('\n')).toEqual([
      '# AI 검토 변경요약서',
      '',
      '생성: 2026-01-01',
      '',
      '총 1건 (오류 0 · 주의 1 · 정보 0)',
      '',
      '⚠ 구조기술사 검토 필요: 1',
      '',
      '## 모순 (1)',
      '',
      `1. [모순] ${'가'.repeat(79)}…`,
      '   - 근거: 근거',
      '     · A: 1',
      '   - 기준: KDS 1 (2022)',
      '   - 신뢰도: 50%',
      '   - ⚠ 구조기술사 검토 필요',
    ]);
    expect(summaryMarkdown([], new Date())).toBe('# AI 검토 변경요약서\n\n요약할 발견 사항이 없습니다.');
  });
});

describe('promotion', () => {
  it('pins at the clamped region average and cuts the title at 59 characters', () => {
    expect(promotionPin([{ x: 0.2, y: 0.4 }], { width: 1000, height: 500 })).toEqual({ x: 200, y: 200 });
    expect(promotionPin([], { width: 1000, height: 500 })).toBeNull();
    expect(promotionPin([{ x: 0.2, y: 0.4 }], { width: 0, height: 500 })).toBeNull();
    expect(promotionTitle(finding({ description: '나'.repeat(100) }))).toBe(`[모순] ${'나'.repeat(59)}…`);
    expect(promotionTitle(finding({ description: '나'.repeat(60) }))).toBe(`[모순] ${'나'.repeat(60)}`);
    expect(promotionPriority(finding({ severity: 'error' }))).toBe('high');
    expect(promotionBody(finding({ ruleId: 'R-1' }))).toBe('치수 불일치\n\n[AI 검토에서 승격 · 모순]\n규칙: R-1\n신뢰도: 50%');
  });
});
