// What the start-up address asks for: a link page, the diagnostics drawer, the mobile interface, and a
// pending invitation (moved to the preferences store and out of the address).
import { removeKey, writeText } from '../prefs/preferencesStore';
import { changeAddress } from '../shell/history';
import { PENDING_INVITE_KEY, PENDING_INVITE_SHEET_KEY } from '../prefs/shellPrefs';
import { pickUpInvite } from './invitePickup';
import { parseLinkPage, type LinkPage } from './linkPages';

export interface StartupAddress {
  linkPage: LinkPage | null;
  diagOpen: boolean;
  mobileQuery: boolean;
}

export function readStartupAddress(loc: Location = window.location, hist: History = window.history): StartupAddress {
  const url = new URL(loc.href);
  const linkPage = parseLinkPage(url.pathname);
  if (!linkPage) {
    const invite = pickUpInvite(url);
    if (invite) {
      writeText(PENDING_INVITE_KEY, invite.token);
      if (invite.sheetId) writeText(PENDING_INVITE_SHEET_KEY, invite.sheetId);
      else removeKey(PENDING_INVITE_SHEET_KEY);
      changeAddress('replace', invite.cleanedUrl, hist);
    }
  }
  return { linkPage, diagOpen: url.searchParams.get('diag') === '1', mobileQuery: url.searchParams.has('mobile') };
}
