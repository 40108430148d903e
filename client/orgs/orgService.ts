// Backend calls of the organisation panel. Each throws an Error with the server's message (or the
// given fallback); a write the access rules silently skipped throws `skipped`.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { Identity, Membership, OrgInvitation, OrgMember, OrgRole } from './orgModel';

function fail(error: unknown, fallback: string): never {
  throw new Error(errorMessage(error, fallback));
}

export interface OwnedProject {
  id: string;
  name: string;
  org_id: string | null;
}

export async function loadMemberships(
  client: SupabaseClient,
  userId: string,
  fallback: string,
): Promise<{ memberships: Membership[]; identities: Identity[] }> {
  const [members, orgs, identities] = await Promise.all([
    client.from('org_members').select('org_id,role,created_at').eq('user_id', userId).order('created_at'),
    client.from('orgs').select('id,name,business_no,created_at'),
    client.from('org_member_identities').select('user_id,name,email'),
  ]);
  if (members.error) fail(members.error, fallback);
  if (orgs.error) fail(orgs.error, fallback);
  const byId = new Map((orgs.data ?? []).map((o) => [o.id as string, o]));
  const memberships = (members.data ?? []).flatMap((m) => {
    const org = byId.get(m.org_id as string);
    return org ? [{ org_id: m.org_id, role: m.role, name: org.name, business_no: org.business_no, created_at: org.created_at } as Membership] : [];
  });
  return { memberships, identities: (identities.data ?? []) as Identity[] };
}

export async function loadOrgMembers(client: SupabaseClient, orgId: string, fallback: string): Promise<OrgMember[]> {
  const { data, error } = await client.from('org_members').select('org_id,user_id,role,created_at').eq('org_id', orgId).order('created_at');
  if (error) fail(error, fallback);
  return (data ?? []) as OrgMember[];
}

export async function loadInvitations(client: SupabaseClient, orgId: string): Promise<OrgInvitation[]> {
  const { data } = await client
    .from('org_invitations')
    .select('id,org_id,email,role,status')
    .eq('org_id', orgId)
    .eq('status', 'pending')
    .order('created_at', { ascending: false });
  return (data ?? []) as OrgInvitation[];
}

export async function loadOwnedProjects(client: SupabaseClient, userId: string): Promise<OwnedProject[]> {
  const { data } = await client.from('projects').select('id,name,org_id').eq('owner_id', userId).order('name');
  return (data ?? []) as OwnedProject[];
}

export async function createOrg(client: SupabaseClient, name: string, businessNo: string, fallback: string): Promise<string> {
  const { data, error } = await client.rpc('create_org', { p_name: name, p_business_no: businessNo.trim() || null });
  if (error || !data) fail(error, fallback);
  return (data as { id: string }).id;
}

export async function acceptCode(client: SupabaseClient, code: string, fallback: string): Promise<void> {
  const { error } = await client.rpc('accept_org_invitation', { p_token: code.trim() });
  if (error) fail(error, fallback);
}

export async function inviteByEmail(client: SupabaseClient, orgId: string, email: string, role: OrgRole, fallback: string): Promise<string> {
  const { data, error } = await client.from('org_invitations').insert({ org_id: orgId, email: email.trim(), role }).select('id,token').single();
  if (error || !data?.token) fail(error, fallback);
  return data.token as string;
}

/** The code of a pending invitation, asked again from the server (it keeps only digests). */
export async function invitationCode(client: SupabaseClient, id: string, fallback: string): Promise<string> {
  const { data, error } = await client.rpc('org_invitation_code', { p_id: id });
  if (error || typeof data !== 'string') fail(error, fallback);
  return data;
}

export async function revokeInvitation(client: SupabaseClient, id: string, skipped: string): Promise<void> {
  const { data, error } = await client.from('org_invitations').update({ status: 'revoked' }).eq('id', id).select('id');
  if (error || !data?.length) fail(error ?? { message: skipped }, skipped);
}

export async function removeMember(client: SupabaseClient, orgId: string, userId: string, skipped: string): Promise<void> {
  const { data, error } = await client.from('org_members').delete().eq('org_id', orgId).eq('user_id', userId).select('user_id');
  if (error || !data?.length) fail(error ?? { message: skipped }, skipped);
}

export async function moveProject(client: SupabaseClient, projectId: string, orgId: string | null, fallback: string): Promise<void> {
  const { error } = await client.rpc('move_project_to_org', { p_project: projectId, p_org: orgId });
  if (error) fail(error, fallback);
}
