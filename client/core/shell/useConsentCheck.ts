// Whether the signed-in account still lacks the required consents (a first social sign-in).
import { useEffect, useState } from 'react';
import { authUserMetadata } from '../backend/authService';
import { metadataHasRequiredConsents } from '../auth/consent';

export function useConsentCheck(userId: string | null, backendConfigured: boolean): [boolean, () => void] {
  const [missing, setMissing] = useState(false);
  useEffect(() => {
    setMissing(false);
    if (!userId || !backendConfigured) return;
    let wanted = true;
    authUserMetadata().then((metadata) => {
      if (wanted) setMissing(!metadataHasRequiredConsents(metadata));
    }, () => undefined);
    return () => {
      wanted = false;
    };
  }, [userId, backendConfigured]);
  return [missing, () => setMissing(false)];
}
