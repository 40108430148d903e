// Accepting invitations: the one picked up from an invite link (kept in the preferences store
// across the sign-in) and those listed for the signed-in user's e-mail.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { readText, removeKey } from '../core/prefs/preferencesStore';
import { PENDING_INVITE_KEY, PENDING_INVITE_SHEET_KEY } from '../core/prefs/shellPrefs';
import { asRole } from '../core/projects/capabilities';
import type { Role } from '../core/projects/projectSummary';

export interface InvitationRow {
  id: string;
  project_id: string;
  email: string;
  role: string;
  status: string;
  expires_at: string | null;
  token: string | null;
}

export interface PendingInvitation {
  id: string;
  projectId: string;
  role: Role;
  /** The link token the invitation mail carries: acceptance needs it, never the id alone. */
  token: string;
}

/**
 * Accepts with the link token. Resolves to the project id; throws an Error with the server's refusal
 * (expired, revoked, another address) or `fallback`.
 */
export async function acceptInvitation(client: SupabaseClient, token: string, fallback: string): Promise<string> {
  const { data, error } = await client.rpc('accept_invitation', { p_token: token });
  if (error) throw new Error(errorMessage(error, fallback));
  if (typeof data !== 'string' || !data) throw new Error('Malformed accept_invitation projection');
  return data;
}

/** The rows addressed to `email` (any letter case) that are pending, carry their token and are not past their expiry. */
export function pendingFor(rows: readonly InvitationRow[], email: string, now: number): PendingInvitation[] {
  const mine = email.trim().toLowerCase();
  const open: PendingInvitation[] = [];
  for (const row of rows) {
    const role = asRole(row.role);
    if (!role || row.status !== 'pending' || row.email.trim().toLowerCase() !== mine || !row.token) continue;
    if (row.expires_at && !(Date.parse(row.expires_at) > now)) continue;
    open.push({ id: row.id, projectId: row.project_id, role, token: row.token });
  }
  return open;
}

function isInvitationRow(value: unknown): value is InvitationRow {
  if (value === null || typeof value !== 'object') return false;
  const row = value as Record<string, unknown>;
  return ['id', 'project_id', 'email', 'role'].every((key) => typeof row[key] === 'string');
}

/**
 * The signed-in user's open invitations with their link tokens, which the server gives only to an
 * account whose address is confirmed (the mailbox the invitations went to).
 */
export async function listPendingInvitations(client: SupabaseClient, email: string, fallback: string): Promise<PendingInvitation[]> {
  const { data, error } = await client.rpc('my_pending_invitations');
  if (error) throw new Error(errorMessage(error, fallback));
  if (!Array.isArray(data) || !data.every(isInvitationRow)) throw new Error('Malformed my_pending_invitations projection');
  const rows = (data as InvitationRow[]).map((row) => ({ ...row, status: 'pending', token: typeof row.token === 'string' ? row.token : null }));
  return pendingFor(rows, email, Date.now());
}

export interface LinkInvitation {
  token: string;
  sheetId: string | null;
}

export function readLinkInvitation(): LinkInvitation | null {
  const token = readText(PENDING_INVITE_KEY);
  return token ? { token, sheetId: readText(PENDING_INVITE_SHEET_KEY) || null } : null;
}

export interface LinkAcceptance {
  projectId: string;
  sheetId: string | null;
}

// The shell may ask twice for one token (a re-render, a second auth event): one request serves both.
const inFlight = new Map<string, Promise<LinkAcceptance>>();

/**
 * Accepts the invitation waiting from an invite link. Success clears both waiting values; failure
 * clears the invitation (a refused token would fail again at every start) and rethrows.
 */
export function acceptLinkInvitation(client: SupabaseClient, pending: LinkInvitation, fallback: string): Promise<LinkAcceptance> {
  const running = inFlight.get(pending.token);
  if (running) return running;
  const attempt = acceptInvitation(client, pending.token, fallback).then(
    (projectId) => {
      removeKey(PENDING_INVITE_KEY);
      removeKey(PENDING_INVITE_SHEET_KEY);
      return { projectId, sheetId: pending.sheetId };
    },
    (failure: unknown) => {
      removeKey(PENDING_INVITE_KEY);
      throw failure;
    },
  );
  inFlight.set(pending.token, attempt);
  void attempt.catch(() => undefined).finally(() => inFlight.delete(pending.token));
  return attempt;
}
