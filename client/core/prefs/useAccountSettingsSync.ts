// Follows the signed-in user with the account settings sync; nothing to follow in demo mode.
import { useEffect } from 'react';
import { backend } from '../backend/backendClient';
import { accountSettings } from './accountSettings';

export function useAccountSettingsSync(userId: string | null): void {
  useEffect(() => {
    const client = backend();
    if (!client || !userId) return;
    void accountSettings.start(client, userId);
    return () => accountSettings.stop();
  }, [userId]);
}
