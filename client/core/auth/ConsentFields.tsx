// The sign-up consents: all at once, two required, one optional.
import { publicWebOrigin } from '../backend/backendSettings';
import { useT } from '../i18n/i18n';
import type { ConsentChoice } from './consent';

export function ConsentFields({ value, onChange }: { value: ConsentChoice; onChange: (next: ConsentChoice) => void }) {
  const t = useT();
  const all = value.terms && value.privacy && value.marketing;
  const origin = publicWebOrigin();
  const row = (field: keyof ConsentChoice, required: boolean, label: string, link?: string) => (
    <label className="vd-consent-row">
      <input type="checkbox" checked={value[field]} onChange={(e) => onChange({ ...value, [field]: e.target.checked })} />
      <span className={required ? 'vd-consent-required' : 'vd-consent-optional'}>{t(required ? 'auth.consent.required' : 'auth.consent.optional')}</span>{' '}
      {label}
      {link && (
        <a href={`${origin}${link}`} target="_blank" rel="noopener noreferrer">
          {t('auth.consent.view')}
        </a>
      )}
    </label>
  );
  return (
    <fieldset className="vd-consents">
      <label className="vd-consent-row vd-consent-all">
        <input type="checkbox" checked={all} onChange={(e) => onChange({ terms: e.target.checked, privacy: e.target.checked, marketing: e.target.checked })} />
        {t('auth.consent.all')}
      </label>
      {row('terms', true, t('auth.consent.terms'), '/terms')}
      {row('privacy', true, t('auth.consent.privacy'), '/privacy')}
      {row('marketing', false, t('auth.consent.marketing'))}
    </fieldset>
  );
}
