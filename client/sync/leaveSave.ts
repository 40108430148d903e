// The save sent while the page goes away. A page being closed runs no more of our code once its
// handlers return, so the three-step persist cannot finish; this sends the one step that keeps
// the user's work (the upsert, which also revives rows) as a single request the browser delivers
// after the page is gone. Deletes wait for the next regular save.
import type { Annotation } from '../editor/annotations/annotation';
import { annotationToRow } from './markupRows';

export interface LeaveEndpoint {
  url: string;
  publishableKey: string;
  /** The signed-in user's access token, read synchronously. */
  accessToken(): string | null;
}

// Browsers refuse keep-alive bodies above 64 KiB; larger ones go as a plain request (best effort).
const KEEPALIVE_LIMIT = 60 * 1024;

export function sendLeaveSave(endpoint: LeaveEndpoint, sheetId: string, projectId: string, records: readonly Annotation[]): void {
  const token = endpoint.accessToken();
  if (!token || records.length === 0) return;
  const body = JSON.stringify(records.map((a) => ({ ...annotationToRow(a, sheetId, projectId), deleted_at: null })));
  void fetch(`${endpoint.url.replace(/\/$/, '')}/rest/v1/markups?on_conflict=sheet_id,ann_id`, {
    method: 'POST',
    headers: {
      apikey: endpoint.publishableKey,
      Authorization: `Bearer ${token}`,
      'Content-Type': 'application/json',
      Prefer: 'resolution=merge-duplicates,return=minimal',
    },
    body,
    keepalive: body.length <= KEEPALIVE_LIMIT,
  }).catch(() => undefined);
}

/** The access token of a session kept by the backend client under its storage key. */
export function storedAccessToken(storage: Pick<Storage, 'getItem'> | null, key: string): string | null {
  try {
    const session = JSON.parse(storage?.getItem(key) ?? 'null') as { access_token?: unknown } | null;
    return typeof session?.access_token === 'string' ? session.access_token : null;
  } catch {
    return null;
  }
}
