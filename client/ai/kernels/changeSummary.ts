// The change summary of review findings ("AI 검토 변경요약서"): sections by output type, findings
// by severity inside them, as Markdown. Korean whatever the interface language; the date is the
// local calendar date.
import { koreanText as k } from '../../core/i18n/i18n';
import { localDate } from '../../workflows/issueModel';
import { OUTPUT_TYPES, outputTypeOf, type Finding } from '../axRecords';

const TYPE_ORDER: readonly string[] = OUTPUT_TYPES;
const SEVERITY_RANK = { error: 0, warning: 1, info: 2 } as const;

export interface SummarySection {
  type: string;
  findings: Finding[];
}

export interface SummaryCounts {
  total: number;
  error: number;
  warning: number;
  info: number;
  engineer: number;
}

const pct = (confidence: number) => Math.round(confidence * 100);

/** A description cut to `keep` characters and "…" when longer than keep + 1. */
export function cutText(text: string, keep: number): string {
  const chars = [...text.trim()];
  return chars.length > keep + 1 ? `${chars.slice(0, keep).join('')}…` : chars.join('');
}

/** Sections over the non-rejected findings: 모순, 누락, 이상치 first, then others by first appearance. */
export function summarySections(findings: readonly Finding[]): SummarySection[] {
  const shown = findings.filter((f) => f.status !== 'rejected');
  const types = [...new Set(shown.map(outputTypeOf))].sort((a, b) => {
    const ra = TYPE_ORDER.indexOf(a);
    const rb = TYPE_ORDER.indexOf(b);
    return (ra < 0 ? TYPE_ORDER.length : ra) - (rb < 0 ? TYPE_ORDER.length : rb);
  });
  return types.map((type) => ({
    type,
    // Array.prototype.sort is stable: equal severities keep their order.
    findings: shown.filter((f) => outputTypeOf(f) === type).sort((a, b) => SEVERITY_RANK[a.severity] - SEVERITY_RANK[b.severity]),
  }));
}

export function summaryCounts(findings: readonly Finding[]): SummaryCounts {
  const shown = findings.filter((f) => f.status !== 'rejected');
  return {
    total: shown.length,
    error: shown.filter((f) => f.severity === 'error').length,
    warning: shown.filter((f) => f.severity === 'warning').length,
    info: shown.filter((f) => f.severity === 'info').length,
    engineer: shown.filter((f) => f.requiresEngineerReview).length,
  };
}

export function summaryMarkdown(findings: readonly Finding[], now: Date): string {
  const counts = summaryCounts(findings);
  if (counts.total === 0) return [k('summary.heading'), '', k('summary.empty')].join('\n');
  const lines = [
    k('summary.heading'),
    '',
    k('summary.generated', { date: localDate(now) }),
    '',
    k('summary.total', { n: counts.total }) + k('summary.counts', { e: counts.error, w: counts.warning, i: counts.info }),
  ];
  if (counts.engineer > 0) lines.push('', k('summary.engineerLine', { n: counts.engineer }));
  for (const section of summarySections(findings)) {
    lines.push('', k('summary.section', { type: section.type, n: section.findings.length }));
    section.findings.forEach((f, index) => {
      lines.push('', `${index + 1}. ${k('promote.title', { type: section.type, text: cutText(f.description, 79) })}`);
      if (f.evidence?.summary) lines.push(k('summary.evidence', { text: f.evidence.summary }));
      for (const source of f.evidence?.sources ?? []) lines.push(k('summary.source', source));
      if (f.evidence?.comparison) lines.push(k('summary.comparison', { text: f.evidence.comparison }));
      if (f.kdsRef) lines.push(k('summary.standard', { clause: f.kdsRef.clause, version: f.kdsRef.version }));
      if (f.ruleId) lines.push(k('summary.rule', { id: f.ruleId }));
      lines.push(k('summary.confidence', { pct: pct(f.confidence) }));
      if (f.requiresEngineerReview) lines.push(k('summary.engineer'));
    });
  }
  return lines.join('\n');
}
