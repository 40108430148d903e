// Finishing a sign-up the way its owner does: the confirmation link from the server's outbox, followed
// to its redirect, whose fragment holds the session.
import { linkIn, mailsTo } from './mailOutbox';

export interface ConfirmedSession {
  access_token: string;
  refresh_token: string;
  /** Where the link sent the browser, without the fragment. */
  returnTo: string;
}

/** The newest confirmation link mailed to `email`; throws when there is none. */
export function confirmationLink(dataDir: string, email: string): string {
  const mails = mailsTo(dataDir, email);
  for (let i = mails.length - 1; i >= 0; i--) {
    const link = linkIn(mails[i]!, (url) => url.includes('/auth/v1/verify') && url.includes('type=signup'));
    if (link) return link;
  }
  throw new Error(`no confirmation mail to ${email}`);
}

/** Opens the newest confirmation link for `email` and answers the session it signs in with. */
export async function confirmSignUp(dataDir: string, email: string): Promise<ConfirmedSession> {
  const answer = await fetch(confirmationLink(dataDir, email), { redirect: 'manual' });
  const location = new URL(answer.headers.get('location') ?? '');
  const fragment = new URLSearchParams(location.hash.slice(1));
  const access = fragment.get('access_token');
  const refresh = fragment.get('refresh_token');
  if (!access || !refresh) throw new Error(`the confirmation link failed: ${location.hash}`);
  location.hash = '';
  return { access_token: access, refresh_token: refresh, returnTo: location.href };
}
