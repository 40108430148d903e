// Sheet share links: making, revoking and listing them, and opening a shared sheet without a
// session. The link's token is a secret: it is shown once and never logged.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { BackendSettings } from '../core/backend/backendSettings';
import { publicWebOrigin } from '../core/backend/backendSettings';
import { uiText } from '../core/i18n/i18n';

export const SHARE_LINK_HOURS = 168;

export interface ShareLink {
  id: string;
  target_sheet_id: string;
  expires_at: string;
  revoked_at: string | null;
  created_at: string;
}

/** Not revoked and expiring after `now`. */
export function isActiveLink(link: ShareLink, now: number): boolean {
  return !link.revoked_at && Date.parse(link.expires_at) > now;
}

export function shareAddress(token: string, origin: string = publicWebOrigin()): string {
  return `${origin}/share/${encodeURIComponent(token)}`;
}

export async function createShareLink(client: SupabaseClient, sheetId: string, hours = SHARE_LINK_HOURS): Promise<string> {
  const { data, error } = await client.rpc('create_sheet_share_token', { p_sheet_id: sheetId, p_ttl_hours: hours });
  const token = (data as { token?: unknown } | null)?.token;
  if (error || typeof token !== 'string') throw new Error(errorMessage(error, uiText('share.invalid')));
  return token;
}

export async function revokeShareLink(client: SupabaseClient, linkId: string): Promise<void> {
  const { error } = await client.rpc('revoke_sheet_share_token', { p_id: linkId });
  if (error) throw new Error(errorMessage(error, ''));
}

export async function listShareLinks(client: SupabaseClient, sheetId: string): Promise<ShareLink[]> {
  const { data, error } = await client
    .from('share_links')
    .select('id,target_sheet_id,expires_at,revoked_at,created_at')
    .eq('target_sheet_id', sheetId)
    .order('created_at', { ascending: false });
  if (error) throw new Error(errorMessage(error, ''));
  return (data ?? []) as ShareLink[];
}

/** One markup of a shared sheet, as the share function sends it. */
export interface SharedMarkup {
  ann_id: string;
  kind: string;
  payload: Record<string, unknown> | null;
  page_index: number | null;
  layer: string | null;
  review_status: string | null;
}

export interface SharedSheet {
  projectName: string;
  sheetName: string;
  pageCount: number;
  fileType: string;
  /** The drawing's bytes, named and typed as a file of the editor. */
  file: { name: string; data: Uint8Array; mimeType: string };
  markups: SharedMarkup[];
}

const IMAGE_TYPES: Record<string, string> = { jpg: 'image/jpeg', png: 'image/png', webp: 'image/webp' };

/** The file name and type a shared sheet's bytes get. */
export function sharedFileShape(sheetName: string, fileType: string | undefined): { name: string; type: string } {
  const image = fileType ? IMAGE_TYPES[fileType] : undefined;
  const extension = image ? fileType : 'pdf';
  return { name: `${sheetName || 'drawing'}.${extension}`, type: image ?? 'application/pdf' };
}

/** Opens the sheet behind a share link; throws with the texts the share page shows. */
export async function openSharedSheet(settings: BackendSettings, token: string): Promise<SharedSheet> {
  const response = await fetch(`${settings.url.replace(/\/+$/, '')}/functions/v1/share-sheet`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', apikey: settings.publishableKey, Authorization: `Bearer ${settings.publishableKey}` },
    body: JSON.stringify({ token }),
  });
  if (!response.ok) throw new Error(uiText('share.invalid'));
  const shared = (await response.json()) as Omit<SharedSheet, 'file'> & { signedUrl: string };
  const download = await fetch(shared.signedUrl);
  if (!download.ok) throw new Error(uiText('share.fileFailed'));
  const shape = sharedFileShape(shared.sheetName, shared.fileType);
  const file = { name: shape.name, data: new Uint8Array(await download.arrayBuffer()), mimeType: shape.type };
  return {
    projectName: shared.projectName,
    sheetName: shared.sheetName,
    pageCount: shared.pageCount,
    fileType: shared.fileType,
    file,
    markups: shared.markups ?? [],
  };
}
