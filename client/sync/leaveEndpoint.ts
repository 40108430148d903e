// Where the page-hide save goes: the configured backend, with the session the backend client keeps.
import { backendSettingsInUse } from '../core/backend/backendClient';
import { authStorageKey } from '../core/backend/oauthClient';
import { storage } from '../core/prefs/preferencesStore';
import { storedAccessToken, type LeaveEndpoint } from './leaveSave';

export function leaveEndpoint(): LeaveEndpoint | null {
  const settings = backendSettingsInUse();
  if (!settings) return null;
  const key = authStorageKey(settings.url);
  return { url: settings.url, publishableKey: settings.publishableKey, accessToken: () => storedAccessToken(storage(), key) };
}
