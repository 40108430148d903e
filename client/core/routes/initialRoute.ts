// Where the shell starts: from the address, the remembered user and the remembered navigation.
import type { AuthMode, ShellNav, ShellUser } from '../prefs/shellPrefs';
import { isRouteName, type RouteName, type RouteRecord } from './routeCodec';

export interface InitialRoute {
  route: RouteName;
  curId: string | null;
  /** A sheet to open once the project is shown. */
  queuedSheetId: string | null;
  /** A project or sheet address kept until someone signs in. */
  pendingDeepLink: RouteRecord | null;
  tab: string;
  authMode: AuthMode;
}

export function initialRoute(parsed: RouteRecord | null, user: ShellUser | null, nav: ShellNav, backendConfigured: boolean): InitialRoute {
  let route: RouteName;
  let queuedSheetId: string | null = null;
  let pendingDeepLink: RouteRecord | null = null;
  if (parsed) {
    const isDeepLink = parsed.curId !== undefined;
    if (isDeepLink && !user) {
      route = 'auth';
      pendingDeepLink = parsed;
    } else if (parsed.sheetId) {
      route = 'project';
      queuedSheetId = parsed.sheetId;
    } else {
      route = parsed.route;
    }
  } else if (user) {
    const remembered = nav.route;
    if (remembered === 'editor') route = nav.curId ? 'project' : 'dashboard';
    else if (!remembered || remembered === 'auth' || !isRouteName(remembered)) route = 'dashboard';
    else route = remembered;
  } else {
    route = nav.route === 'editor' ? 'editor' : 'auth';
  }
  return {
    route,
    curId: parsed?.curId ?? nav.curId ?? null,
    queuedSheetId,
    pendingDeepLink,
    tab: nav.tab ?? (backendConfigured ? 'overview' : 'sheets'),
    authMode: nav.authMode && nav.authMode !== 'update' ? nav.authMode : 'login',
  };
}
