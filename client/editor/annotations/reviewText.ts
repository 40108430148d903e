// The catalogue key of a review status's label; the engine gives the statuses and their looks only.
import type { TextKey } from '../../core/i18n/ko';

const KEYS: Readonly<Record<string, TextKey>> = {
  none: 'review.none',
  inReview: 'review.inReview',
  approved: 'review.approved',
  rejected: 'review.rejected',
  completed: 'review.completed',
  cancelled: 'review.cancelled',
  reviseNeeded: 'review.reviseNeeded',
};

/** An unknown status reads as "none", as the engine treats it. */
export function reviewStatusKey(value: string): TextKey {
  return KEYS[value] ?? 'review.none';
}
