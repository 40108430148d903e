// Picks up an invitation token from the start-up address so it survives the sign-in.
import { isUuid } from './routeCodec';

export interface InvitePickup {
  token: string;
  sheetId: string | null;
  /** The address to show instead, without the token, the sheet and the "/invite/<segment>" prefix. */
  cleanedUrl: string;
}

/**
 * The invitation in `url`: the query's `token`, else the first segment after "/invite/" unless it is
 * empty or a uuid (a project id). Null when there is none.
 */
export function pickUpInvite(url: URL): InvitePickup | null {
  let token = url.searchParams.get('token') ?? '';
  const inviteMatch = /^\/invite\/([^/]*)/.exec(url.pathname);
  if (!token && inviteMatch) {
    const segment = decodeURIComponent(inviteMatch[1] ?? '');
    if (segment && !isUuid(segment)) token = segment;
  }
  if (!token) return null;
  const sheetId = url.searchParams.get('sheet');
  const cleaned = new URL(url.href);
  cleaned.searchParams.delete('token');
  cleaned.searchParams.delete('sheet');
  if (inviteMatch) cleaned.pathname = `/${url.pathname.slice(inviteMatch[0].length).replace(/^\/+/, '')}`;
  return { token, sheetId: sheetId || null, cleanedUrl: `${cleaned.pathname}${cleaned.search}${cleaned.hash}` };
}
