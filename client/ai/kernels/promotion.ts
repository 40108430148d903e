// A review finding promoted to an inspection item or an RFI: its pin, title, body and priority.
// Korean whatever the interface language, as the review texts are.
import { koreanText as k } from '../../core/i18n/i18n';
import { outputTypeOf, type Finding, type NormPoint } from '../axRecords';
import { cutText } from './changeSummary';

/** The region's average point, each coordinate clamped to 0…1, in page units; null without one. */
export function promotionPin(region: readonly NormPoint[], pageSize: { width: number; height: number } | null): { x: number; y: number } | null {
  if (region.length === 0 || !pageSize || !(pageSize.width > 0) || !(pageSize.height > 0)) return null;
  const clamp = (v: number) => Math.min(1, Math.max(0, v));
  const x = clamp(region.reduce((sum, p) => sum + p.x, 0) / region.length);
  const y = clamp(region.reduce((sum, p) => sum + p.y, 0) / region.length);
  return { x: x * pageSize.width, y: y * pageSize.height };
}

export function promotionTitle(finding: Finding): string {
  return k('promote.title', { type: outputTypeOf(finding), text: cutText(finding.description, 59) });
}

export function promotionBody(finding: Finding): string {
  const lines = [k('promote.header', { type: outputTypeOf(finding) })];
  if (finding.evidence?.summary) lines.push(k('promote.evidence', { text: finding.evidence.summary }));
  for (const source of finding.evidence?.sources ?? []) lines.push(k('promote.source', source));
  if (finding.evidence?.comparison) lines.push(k('promote.comparison', { text: finding.evidence.comparison }));
  if (finding.kdsRef) lines.push(k('promote.standard', { clause: finding.kdsRef.clause, version: finding.kdsRef.version }));
  if (finding.ruleId) lines.push(k('promote.rule', { id: finding.ruleId }));
  lines.push(k('promote.confidence', { pct: Math.round(finding.confidence * 100) }));
  if (finding.requiresEngineerReview) lines.push(k('promote.engineer'));
  return `${finding.description.trim()}\n\n${lines.join('\n')}`;
}

export function promotionPriority(finding: Finding): 'high' | 'normal' | 'low' {
  return finding.severity === 'error' ? 'high' : finding.severity === 'warning' ? 'normal' : 'low';
}
