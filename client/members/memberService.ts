// Backend calls of the members tab. Each throws an Error with the server's message (or the
// given fallback); a write that the access rules silently skipped counts as a failure.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Role } from '../core/projects/projectSummary';
import { buildMembers, type IdentityRow, type InvitationRow, type Member, type MemberRow } from './memberRecord';
import { uiText } from '../core/i18n/i18n';

export const notAllowed = () => uiText('members.notAllowed');

/** Invite tokens seen in this session's own invite answers (invitation id → token); the server shows each once. */
const inviteTokens = new Map<string, string>();

export function rememberInviteToken(invitationId: string, token: string): void {
  inviteTokens.set(invitationId, token);
}

/** The link token of an invitation this session made, if it did. */
export function inviteTokenOf(invitationId: string): string | null {
  return inviteTokens.get(invitationId) ?? null;
}

function fail(error: unknown, fallback: string): never {
  throw new Error(errorMessage(error, fallback));
}

/** Reads the project's active members and pending invitations; identities are best effort. */
export async function loadMembers(client: SupabaseClient, projectId: string, fallback: string): Promise<Member[]> {
  const [members, invitations, identities] = await Promise.all([
    client.from('project_members').select('user_id,role,status').eq('project_id', projectId).order('created_at'),
    client.from('invitations').select('id,email,role,status').eq('project_id', projectId).eq('status', 'pending').order('created_at'),
    client.rpc('project_member_identities'),
  ]);
  if (members.error) fail(members.error, fallback);
  if (invitations.error) fail(invitations.error, fallback);
  if (identities.error) diagnostics().warn('members', '멤버 이름을 불러오지 못했습니다', { error: identities.error.message });
  const named = identities.error || !Array.isArray(identities.data) ? [] : (identities.data as IdentityRow[]);
  return buildMembers(members.data as MemberRow[], invitations.data as InvitationRow[], named, inviteTokens);
}

/**
 * Invites `email` with `role` and asks the server to mail the link without waiting for it (the mail
 * is best effort). Returns the invitation id and, when the server showed it, the link token.
 */
export async function inviteMember(
  client: SupabaseClient,
  projectId: string,
  email: string,
  role: Role,
  fallback: string,
): Promise<{ id: string; token: string | null }> {
  const { data, error } = await client.from('invitations').insert({ project_id: projectId, email, role }).select('id,token').single();
  if (error || !data) fail(error, fallback);
  const row = data as { id: string; token: string | null };
  if (row.token) rememberInviteToken(row.id, row.token);
  void sendInviteEmail(client, row.id).catch((failure: Error) =>
    diagnostics().warn('members', '초대 메일 발송 실패', { invitationId: row.id, error: failure.message }),
  );
  return { id: row.id, token: row.token ?? null };
}

/** Mails the invitation's link (again). */
export async function sendInviteEmail(client: SupabaseClient, invitationId: string): Promise<void> {
  const { error } = await client.functions.invoke('send-invite-email', { body: { invitationId } });
  if (error) throw new Error(await functionErrorMessage(error, uiText('members.inviteMailFailed')));
}

/** A function's own error text from its answer body, else the client's message, else `fallback`. */
async function functionErrorMessage(error: unknown, fallback: string): Promise<string> {
  const context = (error as { context?: unknown }).context;
  if (context instanceof Response) {
    try {
      const body = (await context.clone().json()) as { message?: unknown; error?: unknown };
      const text = typeof body.message === 'string' ? body.message : typeof body.error === 'string' ? body.error : '';
      if (text.trim()) return text;
    } catch {
      // Not JSON: fall through to the client's message.
    }
  }
  return errorMessage(error, fallback);
}

export async function changeRole(client: SupabaseClient, projectId: string, userId: string, role: Role, fallback: string): Promise<void> {
  const { data, error } = await client.from('project_members').update({ role }).eq('project_id', projectId).eq('user_id', userId).select('user_id');
  if (error) fail(error, fallback);
  if (!data?.length) throw new Error(`${fallback} — ${notAllowed()}`);
}

/** Removes a member, or (with the user's own id) leaves the project. */
export async function removeMember(client: SupabaseClient, projectId: string, userId: string, fallback: string): Promise<void> {
  const { data, error } = await client.from('project_members').delete().eq('project_id', projectId).eq('user_id', userId).select('user_id');
  if (error) fail(error, fallback);
  if (!data?.length) throw new Error(`${fallback} — ${notAllowed()}`);
}

export async function revokeInvitation(client: SupabaseClient, invitationId: string, fallback: string): Promise<void> {
  const { data, error } = await client.from('invitations').update({ status: 'revoked' }).eq('id', invitationId).select('id');
  if (error) fail(error, fallback);
  if (!data?.length) throw new Error(`${fallback} — ${notAllowed()}`);
  inviteTokens.delete(invitationId);
}

export async function transferOwnership(client: SupabaseClient, projectId: string, newOwnerId: string, fallback: string): Promise<void> {
  const { error } = await client.rpc('transfer_project_ownership', { p_project: projectId, p_new_owner: newOwnerId });
  if (error) fail(error, fallback);
}
