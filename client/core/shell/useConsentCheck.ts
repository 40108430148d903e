// Whether the signed-in account still lacks the required consents (a first social sign-in).
import { useEffect, useState } from 'react';
import { authCurrentUser, authUserMetadata } from '../backend/authService';
import { metadataHasRequiredConsents } from '../auth/consent';

export function useConsentCheck(userId: string | null, backendConfigured: boolean): [boolean, () => void] {
  const [missing, setMissing] = useState(false);
  useEffect(() => {
    setMissing(false);
    if (!userId || !backendConfigured) return;
    let wanted = true;
    // Only a live session is asked: an account still waiting for its e-mail confirmation has none.
    Promise.all([authCurrentUser(), authUserMetadata()]).then(
      ([current, metadata]) => {
        if (wanted && current) setMissing(!metadataHasRequiredConsents(metadata));
      },
      () => undefined,
    );
    return () => {
      wanted = false;
    };
  }, [userId, backendConfigured]);
  return [missing, () => setMissing(false)];
}
