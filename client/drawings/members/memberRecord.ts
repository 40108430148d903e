// The member list of one project as the members tab shows it: active members, then pending
// invitations, with display names, initials and avatar colours.
import { asRole } from '../../core/projects/capabilities';
import type { Role } from '../../core/projects/projectSummary';

export type MemberStatus = 'active' | 'invited';

export interface Member {
  /** The user id, or the invitation id of an invitee. */
  id: string;
  name: string;
  email: string;
  /** Empty for members; the e-mail's domain (else "외부") for invitees. */
  org: string;
  role: Role;
  status: MemberStatus;
  initial: string;
  color: string;
  /** The invite link token, known only to the owner's client that made the invitation. */
  inviteToken: string | null;
}

export interface MemberRow {
  user_id: string;
  role: string;
  status: string | null;
}

export interface InvitationRow {
  id: string;
  email: string;
  role: string;
  status: string;
}

export interface IdentityRow {
  user_id: string;
  name: string | null;
  email: string | null;
}

export interface Identity {
  name: string;
  email: string;
}

export const AVATAR_COLORS = ['#0e9f6e', '#2d6bff', '#6e56cf', '#e08600', '#e5484d', '#0a865d', '#5b46b0', '#71777f'] as const;
export const EXTERNAL_ORG = '외부';

/** A stable colour for a user id or e-mail: a 31-multiplier string hash over UTF-16 units, mod 8. */
export function avatarColor(key: string): string {
  let h = 0;
  for (let i = 0; i < key.length; i += 1) h = (Math.imul(h, 31) + key.charCodeAt(i)) >>> 0;
  return AVATAR_COLORS[h % AVATAR_COLORS.length] ?? AVATAR_COLORS[0];
}

export function initialOf(name: string): string {
  const first = [...name.trim()][0];
  return first ? first.toUpperCase() : '?';
}

/** One identity per user: the first wins, but a later one with a name replaces one without. */
export function mergeIdentities(rows: readonly IdentityRow[]): Map<string, Identity> {
  const merged = new Map<string, Identity>();
  for (const row of rows) {
    const name = (row.name ?? '').trim();
    const known = merged.get(row.user_id);
    if (!known || (!known.name && name)) merged.set(row.user_id, { name, email: row.email ?? '' });
  }
  return merged;
}

function memberOf(row: MemberRow, identities: ReadonlyMap<string, Identity>): Member | null {
  const role = asRole(row.role);
  if (!role || row.status !== 'active') return null;
  const identity = identities.get(row.user_id);
  const name = identity?.name || row.user_id.slice(0, 8);
  return {
    id: row.user_id,
    name,
    email: identity?.email ?? '',
    org: '',
    role,
    status: 'active',
    initial: initialOf(name),
    color: avatarColor(row.user_id),
    inviteToken: null,
  };
}

function inviteeOf(row: InvitationRow, tokens: ReadonlyMap<string, string>): Member | null {
  const role = asRole(row.role);
  if (!role || row.status !== 'pending') return null;
  const at = row.email.lastIndexOf('@');
  const name = at > 0 ? row.email.slice(0, at) : row.email;
  const domain = at >= 0 ? row.email.slice(at + 1) : '';
  return {
    id: row.id,
    name,
    email: row.email,
    org: domain || EXTERNAL_ORG,
    role,
    status: 'invited',
    initial: initialOf(name),
    color: avatarColor(row.email),
    inviteToken: tokens.get(row.id) ?? null,
  };
}

/** Active members in row order, then pending invitees; other rows are left out. */
export function buildMembers(
  members: readonly MemberRow[],
  invitations: readonly InvitationRow[],
  identities: readonly IdentityRow[],
  tokens: ReadonlyMap<string, string> = new Map(),
): Member[] {
  const known = mergeIdentities(identities);
  const active = members.map((row) => memberOf(row, known)).filter((m): m is Member => m !== null);
  const invited = invitations.map((row) => inviteeOf(row, tokens)).filter((m): m is Member => m !== null);
  return [...active, ...invited];
}
