// Asks an account that arrived without the required consents (a first social sign-in) for them
// before anything else, and stores them like a sign-up does.
import { useState, type FormEvent } from 'react';
import { authUpdateMetadata } from '../backend/authService';
import { useT } from '../i18n/i18n';
import { consentMetadata, consentRecord, hasRequiredConsents, type ConsentChoice } from './consent';
import { ConsentFields } from './ConsentFields';
import './auth.css';

export function ConsentGate({ onDone, onSignOut }: { onDone(): void; onSignOut(): void }) {
  const t = useT();
  const [consent, setConsent] = useState<ConsentChoice>({ terms: false, privacy: false, marketing: false });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setError(null);
    if (!hasRequiredConsents(consent)) return setError(t('auth.consent.missing'));
    setBusy(true);
    const result = await authUpdateMetadata(consentMetadata(consentRecord(consent)));
    setBusy(false);
    if (result.error) return setError(result.error);
    onDone();
  };

  return (
    <div className="vd-auth-page">
      <form className="vd-auth-card" onSubmit={(e) => void submit(e)} noValidate>
        <h1>{t('auth.consent.socialTitle')}</h1>
        <p className="vd-auth-subtitle">{t('auth.consent.socialBody')}</p>
        <ConsentFields value={consent} onChange={setConsent} />
        {error && (
          <div className="vd-alert" role="alert">
            {error}
          </div>
        )}
        <button type="submit" className="vd-button-primary vd-wide" disabled={busy}>
          {t('auth.consent.socialContinue')}
        </button>
        <button type="button" className="vd-link-button" onClick={onSignOut}>
          {t('shell.signOut')}
        </button>
      </form>
    </div>
  );
}
