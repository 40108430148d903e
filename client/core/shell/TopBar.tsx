// The top bar of signed-in views: product name, navigation, language, theme and the account.
import { useT, type Lang } from '../i18n/i18n';
import type { ShellUser, Theme } from '../prefs/shellPrefs';
import type { RouteName } from '../routes/routeCodec';
import { LangSwitch } from '../ui/LangSwitch';

export interface TopBarProps {
  user: ShellUser;
  lang: Lang;
  theme: Theme;
  onNavigate(route: RouteName): void;
  onLangChange(lang: Lang): void;
  onThemeChange(theme: Theme): void;
  onSignOut(): void;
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
        <LangSwitch lang={props.lang} onChange={props.onLangChange} />
        <button
          type="button"
          className="vd-icon-button"
          aria-label={t('shell.themeToggle')}
          onClick={() => props.onThemeChange(props.theme === 'dark' ? 'light' : 'dark')}
        >
          {props.theme === 'dark' ? '☀' : '☾'}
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
