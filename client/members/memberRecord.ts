// The member list of one project as the members tab shows it: active members, then pending
// invitations, with display names, initials and avatar colours.
import { asRole, ROLES } from '../core/projects/capabilities';
import { avatarColor, displayNameOf, initialOf, mergeIdentities, type Identity } from '../core/projects/memberIdentity';
import type { MemberSummary } from '../core/projects/projectSummary';
import { uiText } from '../core/i18n/i18n';

export type MemberStatus = MemberSummary['status'];

export interface Member extends MemberSummary {
  /** Empty for members; the e-mail's domain (else "외부") for invitees. */
  org: string;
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

export const externalOrg = () => uiText('members.externalOrg');

function memberOf(row: MemberRow, identities: ReadonlyMap<string, Identity>): Member | null {
  const role = asRole(row.role);
  if (!role || row.status !== 'active') return null;
  const identity = identities.get(row.user_id);
  const name = displayNameOf(row.user_id, identity);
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
    org: domain || externalOrg(),
    role,
    status: 'invited',
    initial: initialOf(name),
    color: avatarColor(row.email),
    inviteToken: tokens.get(row.id) ?? null,
  };
}

/** Owner first, then editors, reviewers and viewers, each in row order. */
function byRole(list: Member[]): Member[] {
  return [...list].sort((a, b) => ROLES.indexOf(a.role) - ROLES.indexOf(b.role));
}

/** Active members by role, then pending invitees in row order; other rows are left out. */
export function buildMembers(
  members: readonly MemberRow[],
  invitations: readonly InvitationRow[],
  identities: readonly IdentityRow[],
  tokens: ReadonlyMap<string, string> = new Map(),
): Member[] {
  const known = mergeIdentities(identities.map((r) => ({ userId: r.user_id, name: r.name ?? '', email: r.email ?? '' })));
  const active = members.map((row) => memberOf(row, known)).filter((m): m is Member => m !== null);
  const invited = invitations.map((row) => inviteeOf(row, tokens)).filter((m): m is Member => m !== null);
  return [...byRole(active), ...invited];
}
