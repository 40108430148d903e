// The top bar of signed-in views: product name, navigation, help, language, theme and the account.
import type { ReactNode } from 'react';
import { useT, type Lang } from '../i18n/i18n';
import type { ShellUser, Theme } from '../prefs/shellPrefs';
import type { RouteName } from '../routes/routeCodec';
import { LangSwitch } from '../ui/LangSwitch';
import { CircleUserRound, LayoutGrid, LogOut, Moon, Sun } from 'lucide-react';
import { Button } from '../ui/Button';
import { IconButton } from '../ui/IconButton';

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
        <Button variant="quiet" icon={LayoutGrid} onClick={() => props.onNavigate('dashboard')}>
          <span className="vd-compact-label">{t('shell.dashboard')}</span>
        </Button>
      </nav>
      <div className="vd-shell-topbar-right">
        {props.bell}
        {props.help}
        <LangSwitch lang={props.lang} onChange={props.onLangChange} />
        <IconButton
          icon={props.theme === 'dark' ? Sun : Moon}
          size={20}
          label={t('shell.themeToggle')}
          onClick={() => props.onThemeChange(props.theme === 'dark' ? 'light' : 'dark')}
        />
        <Button variant="quiet" icon={CircleUserRound} className="vd-user-button" onClick={() => props.onNavigate('profile')} title={props.user.email}>
          {props.user.name}
        </Button>
        <Button icon={LogOut} onClick={props.onSignOut}>
          <span className="vd-compact-label">{t('shell.signOut')}</span>
        </Button>
      </div>
    </header>
  );
}
