// Organisation roles and the names shown for members. Pure.
export const ORG_ROLES = ['owner', 'admin', 'billing', 'member', 'guest'] as const;
export type OrgRole = (typeof ORG_ROLES)[number];

/** Roles a code may be issued for (never owner), highest first. */
export const INVITABLE_ROLES: readonly OrgRole[] = ['admin', 'billing', 'member', 'guest'];

export interface Membership {
  org_id: string;
  role: OrgRole;
  name: string;
  business_no: string | null;
  created_at: string;
}

export interface OrgMember {
  org_id: string;
  user_id: string;
  role: OrgRole;
  created_at: string;
}

export interface Identity {
  user_id: string;
  name: string | null;
  email: string | null;
}

export interface OrgInvitation {
  id: string;
  org_id: string;
  email: string;
  role: OrgRole;
  status: string;
}

export function runsOrg(role: OrgRole | undefined): boolean {
  return role === 'owner' || role === 'admin';
}

/** Per user the first identity, replaced by a later one only when that one has a name and the first has none. */
export function identitiesByUser(rows: readonly Identity[]): Map<string, Identity> {
  const byUser = new Map<string, Identity>();
  for (const row of rows) {
    const known = byUser.get(row.user_id);
    if (!known || (!known.name?.trim() && row.name?.trim())) byUser.set(row.user_id, row);
  }
  return byUser;
}

/** "me" for the user, else the name, else the e-mail, else the start of the id. */
export function memberLabel(member: Pick<OrgMember, 'user_id'>, me: string, identities: ReadonlyMap<string, Identity>, meLabel: string): string {
  if (member.user_id === me) return meLabel;
  const identity = identities.get(member.user_id);
  return identity?.name?.trim() || identity?.email || member.user_id.slice(0, 8);
}

/** Whether the viewer may remove (another) or leave (themselves): never an owner. */
export function memberAction(member: OrgMember, me: string, myRole: OrgRole | undefined): 'leave' | 'remove' | null {
  if (member.role === 'owner') return null;
  if (member.user_id === me) return 'leave';
  return runsOrg(myRole) ? 'remove' : null;
}

/** The selected organisation stays selected while the user still belongs to it, else the first. */
export function keptSelection(current: string | null, memberships: readonly Membership[]): string | null {
  return current && memberships.some((m) => m.org_id === current) ? current : (memberships[0]?.org_id ?? null);
}
