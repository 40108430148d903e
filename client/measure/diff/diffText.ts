// How the take-off difference writes its numbers, in the panel and in the report.
import type { DiffEntry, DiffStatus, VersionsEngine } from '../../core/engine/versions';
import type { MeasureKind } from '../../core/engine/measure';
import { koreanText } from '../../core/i18n/i18n';

type Grouping = Pick<VersionsEngine, 'formatGrouped'>;

/** "0" for zero or non-finite, else the grouped value with a "+" before positive values. */
export function signedText(engine: Grouping, value: number, decimals: number): string {
  if (!Number.isFinite(value) || value === 0) return '0';
  const text = engine.formatGrouped(value, decimals);
  if (/^-?0(\.0+)?$/.test(text)) return '0';
  return value > 0 ? `+${text}` : text;
}

/** "₩" and the rounded, grouped integer; a negative value reads ₩-1,234. */
export function moneyText(engine: Grouping, value: number): string {
  return `₩${engine.formatGrouped(Number.isFinite(value) ? Math.round(value) : 0, 0)}`;
}

/** As moneyText, with the sign before the currency sign: -₩1,234 (the report's before/after columns). */
export function reportMoneyText(engine: Grouping, value: number): string {
  const rounded = Number.isFinite(value) ? Math.round(value) : 0;
  return rounded < 0 ? `-₩${engine.formatGrouped(-rounded, 0)}` : `₩${engine.formatGrouped(rounded, 0)}`;
}

/** "신규" without a percentage, else signed with one decimal and "%". */
export function percentText(engine: Grouping, percent: number | null): string {
  if (percent === null || !Number.isFinite(percent)) return koreanText('tdiff.new');
  const text = engine.formatGrouped(percent, 1);
  return `${percent > 0 ? '+' : ''}${text}%`;
}

export const statusLabel = (status: DiffStatus) => koreanText(`tdiff.status.${status}`);
export const kindLabel = (kind: MeasureKind) => koreanText(`tdiff.kind.${kind}`);

/** The Δ quantity column's tooltip: "Δ<kind>" for each kind present, or "Δ수량". */
export function deltaQuantityTip(kinds: readonly MeasureKind[]): string {
  return kinds.length ? kinds.map((k) => `Δ${kindLabel(k)}`).join(' · ') : koreanText('tdiff.col.deltaQuantity');
}

export const quantityOf = (entry: DiffEntry, side: 'before' | 'after') => entry[side]?.quantity ?? 0;
export const amountOf = (entry: DiffEntry, side: 'before' | 'after') => entry[side]?.amount ?? 0;
