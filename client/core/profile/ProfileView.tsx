// The profile page: display name, read-only e-mail, appearance and the e-mail notification switch,
// then the cards the shell adds below them.
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import { authUpdateMetadata, authUpdateName, authUserMetadata } from '../backend/authService';
import { useT, type Lang } from '../i18n/i18n';
import type { ShellUser, Theme } from '../prefs/shellPrefs';
import { Field } from '../ui/Field';
import { LangSwitch } from '../ui/LangSwitch';
import { readEmailNotifications } from './emailNotifications';
import './profile.css';

export const MAX_NAME_LENGTH = 80;

export interface ProfileViewProps {
  user: ShellUser;
  backendConfigured: boolean;
  lang: Lang;
  theme: Theme;
  onLangChange(lang: Lang): void;
  onThemeChange(theme: Theme): void;
  onUserChange(user: ShellUser): void;
  /** Cards of other subsystems shown below the page's own (tokens, organisations). */
  children?: ReactNode;
}

type SaveState = { kind: 'idle' } | { kind: 'saving' } | { kind: 'saved' } | { kind: 'error'; message: string };

export function ProfileView(props: ProfileViewProps) {
  const { user, backendConfigured } = props;
  const t = useT();
  const [name, setName] = useState(user.name);
  const [save, setSave] = useState<SaveState>({ kind: 'idle' });
  const [emailNotes, setEmailNotes] = useState(true);
  const [notesBusy, setNotesBusy] = useState(false);

  useEffect(() => {
    if (!backendConfigured) return;
    let wanted = true;
    authUserMetadata().then(
      (metadata) => {
        if (wanted) setEmailNotes(readEmailNotifications(metadata));
      },
      () => undefined,
    );
    return () => {
      wanted = false;
    };
  }, [backendConfigured, user.id]);

  const saveName = async (event: FormEvent) => {
    event.preventDefault();
    if (save.kind === 'saving') return;
    const trimmed = name.trim();
    if (!trimmed) return setSave({ kind: 'error', message: t('profile.nameRequired') });
    if (!backendConfigured) {
      props.onUserChange({ ...user, name: trimmed });
      return setSave({ kind: 'saved' });
    }
    setSave({ kind: 'saving' });
    const result = await authUpdateName(trimmed);
    if (result.error || !result.user) return setSave({ kind: 'error', message: result.error ?? t('profile.saveFailed') });
    props.onUserChange(result.user);
    setSave({ kind: 'saved' });
  };

  const toggleNotes = async (on: boolean) => {
    if (notesBusy) return;
    const previous = emailNotes;
    setEmailNotes(on);
    if (!backendConfigured) return;
    setNotesBusy(true);
    const result = await authUpdateMetadata({ email_notifications: on });
    setNotesBusy(false);
    // The switch snaps back so it never shows a setting the server does not hold.
    if (result.error) setEmailNotes(previous);
  };

  return (
    <section className="vd-profile">
      <h1>{t('profile.title')}</h1>
      <p className="vd-muted">{t('profile.subtitle')}</p>
      {!backendConfigured && <p className="vd-notice">{t('profile.demo')}</p>}

      <form className="vd-card" onSubmit={(e) => void saveName(e)} noValidate>
        <h2>{t('profile.account')}</h2>
        <Field
          label={t('profile.displayName')}
          value={name}
          maxLength={MAX_NAME_LENGTH}
          autoComplete="name"
          onChange={(value) => {
            setName(value);
            setSave({ kind: 'idle' });
          }}
        />
        <div className="vd-row">
          <button type="submit" className="vd-button-primary" disabled={save.kind === 'saving'}>
            {save.kind === 'saving' ? t('common.saving') : t('common.save')}
          </button>
          {save.kind === 'saved' && <span role="status">{t('common.saved')}</span>}
          {save.kind === 'error' && (
            <span className="vd-error-text" role="alert">
              {save.message}
            </span>
          )}
        </div>
        <Field label={t('profile.email')} value={user.email} readOnly hint={t('profile.emailReadOnly')} onChange={() => undefined} />
      </form>

      <div className="vd-card">
        <h2>{t('profile.appearance')}</h2>
        <div className="vd-row" role="group" aria-label={t('profile.theme')}>
          <span>{t('profile.theme')}</span>
          {(['light', 'dark'] as const).map((theme) => (
            <button key={theme} type="button" aria-pressed={props.theme === theme} onClick={() => props.onThemeChange(theme)}>
              {t(theme === 'light' ? 'profile.light' : 'profile.dark')}
            </button>
          ))}
        </div>
        <div className="vd-row">
          <span>{t('profile.language')}</span>
          <LangSwitch lang={props.lang} onChange={props.onLangChange} />
        </div>
      </div>

      <div className="vd-card">
        <h2>{t('profile.notifications')}</h2>
        <label className="vd-switch-row">
          <span>
            <strong>{t('profile.emailNotifications')}</strong>
            <small className="vd-muted">{t('profile.emailNotificationsHint')}</small>
          </span>
          <input type="checkbox" role="switch" checked={emailNotes} disabled={notesBusy} onChange={(e) => void toggleNotes(e.target.checked)} />
        </label>
      </div>
      {props.children}
    </section>
  );
}
