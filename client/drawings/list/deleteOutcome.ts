// Why a drawing could not be deleted, and what a bulk delete tells the user afterwards.
import { REFUSAL, refusalCode } from '../../core/backend/refusal';
import { uiText } from '../../core/i18n/i18n';

export type DeleteRefusal = 'locked' | 'linked' | 'other';

export class SheetDeleteError extends Error {
  constructor(
    message: string,
    readonly refusal: DeleteRefusal,
  ) {
    super(message);
  }
}

export const lockedDelete = () => uiText('sheetlist.lockedDelete');
export const deleteFailed = () => uiText('sheetlist.deleteFailed');

/** The refusal a failed deletion stands for: its own, or the server's lock refusal code. */
export function refusalOf(failure: unknown): DeleteRefusal {
  if (failure instanceof SheetDeleteError) return failure.refusal;
  return refusalCode(failure) === REFUSAL.sheetLocked ? 'locked' : 'other';
}

export interface LinkedCounts {
  issues: number;
  rfis: number;
  submittals: number;
}

/** "이슈 2건·정보요청 1건" for the non-zero counts, in that order; empty when nothing is linked. */
export function linkedParts(counts: LinkedCounts): string {
  const parts: string[] = [];
  if (counts.issues > 0) parts.push(uiText('sheetlist.linkedIssues', { n: counts.issues }));
  if (counts.rfis > 0) parts.push(uiText('sheetlist.linkedRfis', { n: counts.rfis }));
  if (counts.submittals > 0) parts.push(uiText('sheetlist.linkedSubmittals', { n: counts.submittals }));
  return parts.join('·');
}

export function linkedRefusal(parts: string): string {
  return uiText('sheetlist.linkedRefusal', { parts });
}

/** Failures of a bulk delete, counted by refusal. */
export function countRefusals(failures: readonly unknown[]): Record<DeleteRefusal, number> {
  const counts: Record<DeleteRefusal, number> = { locked: 0, linked: 0, other: 0 };
  for (const failure of failures) counts[refusalOf(failure)] += 1;
  return counts;
}
