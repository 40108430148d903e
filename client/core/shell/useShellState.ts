// The shell's state: route, open project, language, theme and the signed-in user, remembered across
// restarts and mirrored in the address.
import { useCallback, useEffect, useRef, useState } from 'react';
import { authCurrentUser, authSignOut, onAuthChange, onPasswordRecovery } from '../backend/authService';
import { diagnostics } from '../diagnostics/diagnostics';
import type { Lang } from '../i18n/i18n';
import { readRememberedUser, readShellNav, rememberUser, writeShellNav, type AuthMode, type ShellUser, type Theme } from '../prefs/shellPrefs';
import { initialRoute } from '../routes/initialRoute';
import { parsePath, type RouteName, type RouteRecord } from '../routes/routeCodec';
import { addressRecord, afterHistoryMove } from './shellAddress';
import { applyAppearance } from './appearance';
import { syncAddress } from './history';
import type { ProjectFocus } from './projectFocus';
import type { StartupInfo } from './startupInfo';

export interface ShellState {
  user: ShellUser | null;
  route: RouteName;
  curId: string | null;
  tab: string;
  authMode: AuthMode;
  lang: Lang;
  theme: Theme;
  queuedSheetId: string | null;
  /** The sheet open in the project view's editor (part of the address). */
  openSheetId: string | null;
  /** A record the project view is asked to show in its tab, until it takes the request. */
  projectFocus: ProjectFocus | null;
}

export interface ShellActions {
  /** With a sheet id, the project opens that sheet once its list is read (null drops a queued one). */
  navigate(route: RouteName, curId?: string | null, sheetId?: string | null): void;
  /** Opens a project at a record of one of its tabs (a chat channel, an inspection item). */
  showInProject(projectId: string, focus: ProjectFocus): void;
  /** The project view has shown the record asked for. */
  projectFocusTaken(): void;
  /** The project view opened (or, with null, closed) a sheet. */
  sheetOpened(sheetId: string | null): void;
  setLang(lang: Lang): void;
  setTheme(theme: Theme): void;
  setAuthMode(mode: AuthMode): void;
  signedIn(user: ShellUser): void;
  updateUser(user: ShellUser): void;
  signOut(): Promise<void>;
}

function initialState(info: StartupInfo): { state: ShellState; deepLink: RouteRecord | null } {
  const nav = readShellNav();
  const user = readRememberedUser();
  const start = initialRoute(parsePath(window.location.pathname), user, nav, info.backendConfigured);
  const recovery = info.recoveryVisit;
  return {
    state: {
      user,
      route: recovery ? 'auth' : start.route,
      curId: start.curId,
      tab: start.tab,
      authMode: recovery ? 'update' : start.authMode,
      lang: nav.lang ?? 'ko',
      theme: nav.theme ?? 'light',
      queuedSheetId: start.queuedSheetId,
      openSheetId: null,
      projectFocus: null,
    },
    deepLink: start.pendingDeepLink,
  };
}

export function useShellState(info: StartupInfo): [ShellState, ShellActions] {
  const [initial] = useState(() => initialState(info));
  const [state, setState] = useState<ShellState>(initial.state);
  const deepLink = useRef<RouteRecord | null>(initial.deepLink);
  // True while the next address change must replace the entry: back/forward, and the start address.
  const fromHistory = useRef(true);
  const patch = useCallback((change: Partial<ShellState>) => setState((s) => ({ ...s, ...change })), []);

  // Remember navigation and appearance.
  useEffect(() => {
    writeShellNav({ lang: state.lang, theme: state.theme, route: state.route, authMode: state.authMode, curId: state.curId, tab: state.tab });
  }, [state.lang, state.theme, state.route, state.authMode, state.curId, state.tab]);

  useEffect(() => applyAppearance(document.documentElement, state.theme, state.lang), [state.theme, state.lang]);

  // Mirror the route and the open sheet in the address (never on link pages, which own their address).
  useEffect(() => {
    if (info.linkPage) return;
    syncAddress(
      addressRecord({ route: state.route, curId: state.curId, openSheetId: state.openSheetId, queuedSheetId: state.queuedSheetId }),
      fromHistory.current,
    );
    fromHistory.current = false;
  }, [info.linkPage, state.route, state.curId, state.openSheetId, state.queuedSheetId]);

  useEffect(() => {
    if (info.linkPage) return;
    const onPop = () => {
      fromHistory.current = true;
      const parsed = parsePath(window.location.pathname);
      setState((s) => afterHistoryMove(s, parsed, s.user !== null));
    };
    window.addEventListener('popstate', onPop);
    return () => window.removeEventListener('popstate', onPop);
  }, [info.linkPage]);

  // Follow the backend session.
  useEffect(() => {
    if (!info.backendConfigured) return;
    let wanted = true;
    authCurrentUser().then(
      (user) => {
        if (!wanted) return;
        rememberUser(user);
        patch({ user });
      },
      () => undefined,
    );
    const stopAuth = onAuthChange((user) => {
      rememberUser(user);
      patch({ user });
    });
    const stopRecovery = onPasswordRecovery(() => {
      diagnostics().info('auth', '비밀번호 재설정 링크로 들어옴');
      patch({ route: 'auth', authMode: 'update' });
    });
    return () => {
      wanted = false;
      stopAuth();
      stopRecovery();
    };
  }, [info.backendConfigured, patch]);

  // A signed-in user on the sign-in view continues into the shell (not while setting a new password).
  useEffect(() => {
    if (state.route !== 'auth' || state.authMode === 'update' || !state.user) return;
    const link = deepLink.current;
    deepLink.current = null;
    if (link?.curId) patch({ route: 'project', curId: link.curId, queuedSheetId: link.sheetId ?? null });
    else patch({ route: 'dashboard' });
  }, [state.route, state.authMode, state.user, patch]);

  const actions: ShellActions = {
    navigate: (route, curId, sheetId) =>
      patch({
        route,
        ...(curId === undefined ? {} : { curId }),
        ...(sheetId === undefined ? {} : { queuedSheetId: sheetId }),
        ...(route === 'project' && (curId === undefined || curId === state.curId) ? {} : { openSheetId: null }),
      }),
    showInProject: (projectId, focus) => patch({ route: 'project', curId: projectId, openSheetId: null, queuedSheetId: null, projectFocus: focus }),
    projectFocusTaken: () => patch({ projectFocus: null }),
    sheetOpened: (sheetId) => patch({ openSheetId: sheetId }),
    setLang: (lang) => patch({ lang }),
    setTheme: (theme) => patch({ theme }),
    setAuthMode: (authMode) => patch({ authMode }),
    signedIn: (user) => {
      rememberUser(user);
      patch({ user });
    },
    updateUser: (user) => {
      rememberUser(user);
      patch({ user });
    },
    signOut: async () => {
      await authSignOut();
      rememberUser(null);
      patch({ user: null, route: 'auth', authMode: 'login' });
    },
  };
  return [state, actions];
}
