// The sign-in view: log in, sign up, request a reset, or set a new password after a recovery link.
import { useRef, useState, type FormEvent } from 'react';
import { authReset, authSignIn, authSignInOAuth, authSignUp, authUpdatePassword, type OAuthProvider } from '../backend/authService';
import { displayNameFor } from '../backend/authUser';
import { backendSettingsInUse } from '../backend/backendClient';
import { publicWebOrigin } from '../backend/backendSettings';
import { useT, type Lang } from '../i18n/i18n';
import type { AuthMode, ShellUser, Theme } from '../prefs/shellPrefs';
import { consentRecord, hasRequiredConsents, type ConsentChoice } from './consent';
import { ConsentFields } from './ConsentFields';
import { demoSignIn } from './demoSignIn';
import { Field } from '../ui/Field';
import { LangSwitch } from '../ui/LangSwitch';
import './auth.css';
import { House, Moon, Sun } from 'lucide-react';

export interface SignInViewProps {
  mode: AuthMode;
  backendConfigured: boolean;
  initialError?: string | null;
  lang: Lang;
  theme: Theme;
  onModeChange(mode: AuthMode): void;
  onLangChange(lang: Lang): void;
  onThemeChange(theme: Theme): void;
  onSignedIn(user: ShellUser): void;
  /** After a password change: back to login mode, on to the dashboard. */
  onFinishUpdate(): void;
}

const NO_CONSENT: ConsentChoice = { terms: false, privacy: false, marketing: false };

export function SignInView(props: SignInViewProps) {
  const { mode, backendConfigured } = props;
  const t = useT();
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [consent, setConsent] = useState<ConsentChoice>(NO_CONSENT);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(props.initialError ?? null);
  const [sent, setSent] = useState(false);
  const busyRef = useRef(false);

  const switchMode = (next: AuthMode) => {
    setError(null);
    setSent(false);
    props.onModeChange(next);
  };

  const social = async (provider: OAuthProvider) => {
    setError(null);
    if (!backendConfigured) return setError(t('auth.demoSocial'));
    const result = await authSignInOAuth(provider);
    if (result.error) setError(result.error);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busyRef.current) return;
    setError(null);
    if ((mode === 'signup' || mode === 'update') && password !== confirmation) return setError(t('auth.mismatch'));
    if (mode === 'signup' && !hasRequiredConsents(consent)) return setError(t('auth.consent.missing'));
    busyRef.current = true;
    setBusy(true);
    try {
      if (mode === 'reset') {
        if (backendConfigured) {
          const result = await authReset(email.trim());
          if (result.error) return setError(result.error);
        }
        return setSent(true);
      }
      if (mode === 'update') {
        if (backendConfigured) {
          const result = await authUpdatePassword(password);
          if (result.error) return setError(result.error);
        }
        return setSent(true);
      }
      const authMode = mode;
      if (!backendConfigured) {
        props.onSignedIn(await demoSignIn(authMode, email.trim(), name));
        return;
      }
      const result =
        authMode === 'signup'
          ? await authSignUp(email.trim(), password, displayNameFor(name, email.trim()), consentRecord(consent))
          : await authSignIn(email.trim(), password);
      if (result.error || !result.user) return setError(result.error ?? t('auth.failed'));
      // The account waits for its address: the mailed link signs in, not this form.
      if ('confirmationSent' in result && result.confirmationSent) return setSent(true);
      props.onSignedIn(result.user);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  const topRow = (
    <div className="vd-auth-top">
      <a className="vd-auth-home" href={`${publicWebOrigin()}/`} target="_blank" rel="noopener noreferrer">
        <House size={16} aria-hidden="true" />
        {t('shell.home')}
      </a>
      <div className="vd-auth-top-right">
        <LangSwitch lang={props.lang} onChange={props.onLangChange} />
        <button
          type="button"
          className="vd-icon-button"
          aria-label={t('shell.themeToggle')}
          onClick={() => props.onThemeChange(props.theme === 'dark' ? 'light' : 'dark')}
        >
          {props.theme === 'dark' ? <Sun size={18} aria-hidden="true" /> : <Moon size={18} aria-hidden="true" />}
        </button>
      </div>
    </div>
  );

  if (sent && mode === 'signup') {
    const mailbox = backendSettingsInUse()?.localMailbox;
    return (
      <div className="vd-auth-page">
        {topRow}
        <div className="vd-auth-card" data-mode={mode}>
          <h1>{t('auth.signupSent.title')}</h1>
          <p>{t('auth.signupSent.body')}</p>
          <p className="vd-auth-sent-email">{email.trim()}</p>
          {mailbox && (
            <p className="vd-auth-note vd-auth-mailbox">
              {t('auth.signupSent.localMailbox')}{' '}
              <a href={mailbox} target="_blank" rel="noopener noreferrer">
                {t('auth.signupSent.openMailbox')}
              </a>
            </p>
          )}
          <button type="button" className="vd-button-primary vd-wide" onClick={() => switchMode('login')}>
            {t('auth.backToLogin')}
          </button>
        </div>
      </div>
    );
  }

  if (sent && (mode === 'reset' || mode === 'update')) {
    return (
      <div className="vd-auth-page">
        {topRow}
        <div className="vd-auth-card" data-mode={mode}>
          <h1>{t(mode === 'reset' ? 'auth.resetSent.title' : 'auth.updated.title')}</h1>
          <p>{t(mode === 'reset' ? 'auth.resetSent.body' : 'auth.updated.body')}</p>
          {mode === 'reset' && <p className="vd-auth-sent-email">{email.trim()}</p>}
          {mode === 'reset' ? (
            <button type="button" className="vd-button-primary vd-wide" onClick={() => switchMode('login')}>
              {t('auth.backToLogin')}
            </button>
          ) : (
            <button type="button" className="vd-button-primary vd-wide" onClick={props.onFinishUpdate}>
              {t('auth.toDashboard')}
            </button>
          )}
        </div>
      </div>
    );
  }

  const showSocial = mode === 'login' || mode === 'signup';
  const passwordHint = mode !== 'login' ? t('auth.passwordHint') : undefined;
  return (
    <div className="vd-auth-page">
      {topRow}
      <form className="vd-auth-card" data-mode={mode} onSubmit={(e) => void submit(e)} noValidate>
        <h1>{t(`auth.${mode}.title`)}</h1>
        <p className="vd-auth-subtitle">{t(`auth.${mode}.subtitle`)}</p>
        {showSocial && (
          <>
            <button type="button" className="vd-social vd-social-google" onClick={() => void social('google')}>
              {t('auth.google')}
            </button>
            <button type="button" className="vd-social vd-social-kakao" onClick={() => void social('kakao')}>
              {t('auth.kakao')}
            </button>
            <div className="vd-divider">{t('auth.or')}</div>
          </>
        )}
        {mode === 'signup' && <Field label={t('auth.field.name')} value={name} onChange={setName} autoComplete="name" />}
        {mode !== 'update' && <Field label={t('auth.field.email')} type="email" value={email} onChange={setEmail} autoComplete="email" />}
        {mode !== 'reset' && (
          <Field
            label={t('auth.field.password')}
            type="password"
            value={password}
            onChange={setPassword}
            hint={passwordHint}
            autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
          />
        )}
        {(mode === 'signup' || mode === 'update') && (
          <Field
            label={t('auth.field.confirm')}
            type="password"
            value={confirmation}
            onChange={setConfirmation}
            hint={passwordHint}
            autoComplete="new-password"
          />
        )}
        {mode === 'signup' && <ConsentFields value={consent} onChange={setConsent} />}
        {mode === 'login' && (
          <div className="vd-auth-row">
            <label>
              <input type="checkbox" defaultChecked /> {t('auth.keepSignedIn')}
            </label>
            <button type="button" className="vd-link-button" onClick={() => switchMode('reset')}>
              {t('auth.forgot')}
            </button>
          </div>
        )}
        {error && (
          <div className="vd-alert" role="alert">
            {error}
          </div>
        )}
        <button type="submit" className="vd-button-primary vd-wide" disabled={busy} aria-busy={busy}>
          {t(`auth.${mode}.button`)}
        </button>
        <div className="vd-auth-switch">
          {mode === 'login' && (
            <>
              {t('auth.switch.noAccount')}{' '}
              <button type="button" className="vd-link-button" onClick={() => switchMode('signup')}>
                {t('auth.switch.signup')}
              </button>
            </>
          )}
          {mode === 'signup' && (
            <>
              {t('auth.switch.haveAccount')}{' '}
              <button type="button" className="vd-link-button" onClick={() => switchMode('login')}>
                {t('auth.switch.login')}
              </button>
            </>
          )}
          {mode === 'reset' && (
            <button type="button" className="vd-link-button" onClick={() => switchMode('login')}>
              {t('auth.backToLogin')}
            </button>
          )}
        </div>
        <p className="vd-auth-note">{t('auth.secured')}</p>
        {mode === 'login' && !backendConfigured && <p className="vd-auth-note vd-auth-demo">{t('auth.demoHint')}</p>}
      </form>
    </div>
  );
}
