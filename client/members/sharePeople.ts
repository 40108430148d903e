// Who the invite dialog lists under "People with access": the live session's participants, online
// first and then by name, with the project's invitees marked as such. Members the session does not
// know yet (someone invited a moment ago) join the list as offline.
import type { MemberSummary, Role } from '../core/projects/projectSummary';

/** What the dialog needs of a session participant. */
export interface SharePerson {
  userId: string;
  name: string;
  color: string;
  role: Role;
  online: boolean;
}

export interface ShareRow extends SharePerson {
  self: boolean;
  invited: boolean;
}

export function sharePeople(participants: readonly SharePerson[], members: readonly MemberSummary[], selfId: string): ShareRow[] {
  const statusOf = new Map(members.map((m) => [m.id, m.status]));
  const known = new Set(participants.map((p) => p.userId));
  const late = members.filter((m) => !known.has(m.id)).map((m): SharePerson => ({ userId: m.id, name: m.name, color: m.color, role: m.role, online: false }));
  return [...participants, ...late]
    .map((p) => ({ ...p, self: p.userId === selfId, invited: statusOf.get(p.userId) === 'invited' }))
    .sort((a, b) => Number(b.online) - Number(a.online) || a.name.localeCompare(b.name, 'ko'));
}
