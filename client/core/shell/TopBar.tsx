// The top bar of signed-in views: product name, navigation, help, language, theme and the account.
import type { ReactNode } from 'react';
import { useT, type Lang } from '../i18n/i18n';
import type { ShellUser, Theme } from '../prefs/shellPrefs';
import type { RouteName } from '../routes/routeCodec';
import { LangSwitch } from '../ui/LangSwitch';
import { Moon, Sun } from 'lucide-react';

export interface TopBarProps {
  user: ShellUser;
  lang: Lang;
  theme: Theme;
  onNavigate(route: RouteName): void;
  onLangChange(lang: Lang): void;
  onThemeChange(theme: Theme): void;
  onSignOut(): void;
  /** The help menu, where the backend offers one. */
  help?: ReactNode;
  /** The notification bell, for a signed-in user of a configured backend. */
  bell?: ReactNode;
}

export function TopBar(props: TopBarProps) {
  const t = useT();
  return (
    <header className="vd-shell-topbar">
      <button type="button" className="vd-brand" onClick={() => props.onNavigate('dashboard')}>
        {t('app.name')}
      </button>
      <nav className="vd-shell-topbar-nav">
        <button type="button" onClick={() => props.onNavigate('dashboard')}>
          {t('shell.dashboard')}
        </button>
      </nav>
      <div className="vd-shell-topbar-right">
        {props.bell}
        {props.help}
        <LangSwitch lang={props.lang} onChange={props.onLangChange} />
        <button
          type="button"
          className="vd-icon-button"
          aria-label={t('shell.themeToggle')}
          onClick={() => props.onThemeChange(props.theme === 'dark' ? 'light' : 'dark')}
        >
          {props.theme === 'dark' ? <Sun size={18} aria-hidden="true" /> : <Moon size={18} aria-hidden="true" />}
        </button>
        <button type="button" className="vd-user-button" onClick={() => props.onNavigate('profile')} title={props.user.email}>
          {props.user.name}
        </button>
        <button type="button" onClick={props.onSignOut}>
          {t('shell.signOut')}
        </button>
      </div>
    </header>
  );
}
