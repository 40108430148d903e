// The author of a form as lists and lock bars name them: "나" / "Me" for the user, else the
// member's name, else the id's first 8 characters.
import type { Translate } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { memberName } from '../workflows/memberName';

export function authorLabel(t: Translate, members: readonly MemberSummary[], author: string | null, userId: string): string {
  if (author && author === userId) return t('forms.me');
  return memberName(members, author) || '—';
}
