// External response links: the backend calls of the link panel and of the public page, and the
// state a link shows. The token itself is seen once, in the answer of `createExternalLink`.
import type { SupabaseClient } from '@supabase/supabase-js';
import { uiText } from '../core/i18n/i18n';

export type LinkTargetKind = 'issue' | 'rfi' | 'submittal';
export type LinkScope = 'respond' | 'view';
export type LinkState = 'active' | 'viewed' | 'responded' | 'expired' | 'revoked';

export const LINK_LIFETIME_DAYS = [7, 30, 90] as const;
export const DEFAULT_LINK_HOURS = 168;
export const ACCEPTED_TYPES: readonly string[] = ['application/pdf', 'image/png', 'image/jpeg', 'image/webp'];

export interface ExternalTokenRow {
  id: string;
  target_kind: string;
  target_id: string;
  project_id: string;
  scope: string;
  email: string | null;
  created_by: string | null;
  expires_at: string;
  used_at: string | null;
  responded_at: string | null;
  revoked_at: string | null;
  created_at: string;
}

/** Revoked, then expired (at or before now), then responded, then viewed, else active. */
export function linkState(row: Pick<ExternalTokenRow, 'revoked_at' | 'expires_at' | 'responded_at' | 'used_at'>, now: number): LinkState {
  if (row.revoked_at) return 'revoked';
  if (Date.parse(row.expires_at) <= now) return 'expired';
  if (row.responded_at) return 'responded';
  if (row.used_at) return 'viewed';
  return 'active';
}

export function linkAddress(origin: string, token: string): string {
  return `${origin}/external/${token}`;
}

const COLUMNS = 'id,target_kind,target_id,project_id,scope,email,created_by,expires_at,used_at,responded_at,revoked_at,created_at';

export async function listExternalLinks(client: SupabaseClient, kind: LinkTargetKind, targetId: string): Promise<ExternalTokenRow[]> {
  const { data, error } = await client
    .from('external_tokens')
    .select(COLUMNS)
    .eq('target_kind', kind)
    .eq('target_id', targetId)
    .order('created_at', { ascending: false });
  if (error) throw new Error(error.message);
  return (data ?? []) as ExternalTokenRow[];
}

export async function createExternalLink(
  client: SupabaseClient,
  kind: LinkTargetKind,
  targetId: string,
  scope: LinkScope,
  email: string | null,
  hours = DEFAULT_LINK_HOURS,
): Promise<string> {
  const { data, error } = await client.rpc('create_external_token', {
    p_target_kind: kind,
    p_target_id: targetId,
    p_scope: scope,
    p_email: email?.trim() || null,
    p_ttl_hours: hours,
  });
  if (error) throw new Error(error.message);
  return (data as { token: string }).token;
}

export async function revokeExternalLink(client: SupabaseClient, id: string): Promise<void> {
  const { error } = await client.rpc('revoke_external_token', { p_id: id });
  if (error) throw new Error(error.message);
}

// ---- the public page ---------------------------------------------------------------------

export interface RfiView {
  number: number;
  subject: string;
  status: string;
  due_date: string | null;
  body: string | null;
  answer: string | null;
  answered_at: string | null;
}
export interface SubmittalView {
  number: number;
  title: string;
  status: string;
  submittal_type: string | null;
  spec_section: string | null;
  revision: number;
}
export interface IssueView {
  number: number;
  title: string;
  status: string;
  priority: string | null;
  due_date: string | null;
  description: string | null;
}
export interface TargetView {
  token_scope: LinkScope;
  project_name: string;
  rfi?: RfiView;
  submittal?: SubmittalView;
  issue?: IssueView;
}

/** The kind of a view: by which key is present (submittal, then issue, else RFI). */
export function viewKind(view: TargetView): LinkTargetKind {
  return view.submittal ? 'submittal' : view.issue ? 'issue' : 'rfi';
}

async function rpc(client: SupabaseClient, name: string, args: Record<string, unknown>): Promise<TargetView> {
  const { data, error } = await client.rpc(name, args);
  if (error) throw new Error(error.message);
  return data as TargetView;
}

export function redeemExternalLink(client: SupabaseClient, token: string): Promise<TargetView> {
  return rpc(client, 'redeem_external_token', { p_token: token });
}

/** Sends the answer of the view's kind; a submittal's disposition only when one was chosen. */
export function respondThroughLink(client: SupabaseClient, token: string, kind: LinkTargetKind, text: string, disposition: string | null): Promise<TargetView> {
  if (kind === 'rfi') return rpc(client, 'external_respond_rfi', { p_token: token, p_answer: text });
  if (kind === 'issue') return rpc(client, 'external_respond_issue', { p_token: token, p_comment: text });
  return rpc(client, 'external_respond_submittal', { p_token: token, p_comment: text, ...(disposition ? { p_disposition: disposition } : {}) });
}

/** Uploads one file through the link and attaches it to the item. */
export async function attachThroughLink(client: SupabaseClient, token: string, kind: 'issue' | 'submittal', file: File): Promise<void> {
  if (!ACCEPTED_TYPES.includes(file.type)) {
    throw new Error(`${uiText('external.unsupported')} ${file.type || '?'}`);
  }
  const issued = await client.functions.invoke('external-upload', { body: { token, contentType: file.type } });
  if (issued.error) {
    const answer = (issued.error as { context?: Response }).context;
    const body = answer ? ((await answer.json().catch(() => null)) as { message?: string } | null) : null;
    throw new Error(body?.message ?? issued.error.message);
  }
  const grant = issued.data as { path?: string; token?: string } | null;
  if (!grant?.path || !grant.token) throw new Error(uiText('external.noUploadUrl'));
  const put = await client.storage.from('drawings').uploadToSignedUrl(grant.path, grant.token, file, { contentType: file.type });
  if (put.error) throw new Error(put.error.message);
  const name = kind === 'issue' ? 'external_attach_issue_photo' : 'external_attach_submittal';
  const { error } = await client.rpc(name, { p_token: token, p_path: grant.path, p_caption: file.name });
  if (error) throw new Error(error.message);
}
