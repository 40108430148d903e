// Why a drawing could not be deleted, and what a bulk delete tells the user afterwards.
import { REFUSAL, refusalCode } from '../../core/backend/refusal';

export type DeleteRefusal = 'locked' | 'linked' | 'other';

export class SheetDeleteError extends Error {
  constructor(
    message: string,
    readonly refusal: DeleteRefusal,
  ) {
    super(message);
  }
}

export const LOCKED_DELETE = '잠긴 도면은 삭제할 수 없습니다 — 먼저 잠금을 해제하세요.';
export const DELETE_FAILED = '삭제에 실패했습니다';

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
  if (counts.issues > 0) parts.push(`이슈 ${counts.issues}건`);
  if (counts.rfis > 0) parts.push(`정보요청 ${counts.rfis}건`);
  if (counts.submittals > 0) parts.push(`제출물 ${counts.submittals}건`);
  return parts.join('·');
}

export function linkedRefusal(parts: string): string {
  return `이 도면에 연결된 ${parts}이(가) 있어 삭제할 수 없습니다. 먼저 정리한 뒤 다시 시도해 주세요.`;
}

/** Failures of a bulk delete, counted by refusal. */
export function countRefusals(failures: readonly unknown[]): Record<DeleteRefusal, number> {
  const counts: Record<DeleteRefusal, number> = { locked: 0, linked: 0, other: 0 };
  for (const failure of failures) counts[refusalOf(failure)] += 1;
  return counts;
}
