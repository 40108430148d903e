// The invite link an owner hands out: "<origin>/invite/<projectId>?token=<token>[&sheet=<sheetId>]".
import { publicWebOrigin } from '../core/backend/backendSettings';

/** The client's own origin when it is a web address (not the desktop's custom scheme), else the public web origin. */
export function linkOrigin(own: string = typeof window === 'undefined' ? '' : window.location.origin): string {
  return /^https?:\/\//.test(own) ? own.replace(/\/+$/, '') : publicWebOrigin();
}

export function inviteLink(origin: string, projectId: string, token: string, sheetId?: string | null): string {
  const query = new URLSearchParams({ token });
  if (sheetId) query.set('sheet', sheetId);
  return `${origin}/invite/${encodeURIComponent(projectId)}?${query.toString()}`;
}
