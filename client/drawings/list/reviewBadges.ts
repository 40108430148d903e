// One badge per markup review status that has markups, in the review order the engine defines.
import type { ReviewStatusRow } from '../../core/engine/annotations';
import type { TextKey } from '../../core/i18n/ko';
import { reviewStatusKey } from '../../editor/annotations/reviewText';

export interface ReviewBadge {
  value: string;
  label: TextKey;
  color: string;
  count: number;
}

export function reviewBadges(counts: Readonly<Record<string, number>>, statuses: readonly ReviewStatusRow[]): ReviewBadge[] {
  const badges: ReviewBadge[] = [];
  for (const status of statuses) {
    const count = counts[status.value];
    // "none" has no colour: unreviewed markups are not a status worth a badge.
    if (!status.color || typeof count !== 'number' || !(count > 0)) continue;
    badges.push({ value: status.value, label: reviewStatusKey(status.value), color: status.color, count });
  }
  return badges;
}
