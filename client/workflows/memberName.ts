// A project member's name for item rows and activity: the member's name, else the id's first 8
// characters; empty for none.
import type { MemberSummary } from '../core/projects/projectSummary';

export function memberName(members: readonly MemberSummary[], id: string | null): string {
  if (!id) return '';
  return members.find((m) => m.id === id)?.name.trim() || id.slice(0, 8);
}
