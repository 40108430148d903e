// Addresses of the app shell: route record ↔ path.
export type RouteName = 'dashboard' | 'project' | 'editor' | 'auth' | 'profile' | 'templates' | 'inbox' | 'agents' | 'admin' | 'catalog';

export interface RouteRecord {
  route: RouteName;
  curId?: string;
  sheetId?: string;
}

export const ROUTE_NAMES: readonly RouteName[] = ['dashboard', 'project', 'editor', 'auth', 'profile', 'templates', 'inbox', 'agents', 'admin', 'catalog'];

const SIMPLE_ROUTES = ['profile', 'templates', 'inbox', 'agents', 'admin', 'catalog'] as const;
type SimpleRoute = (typeof SIMPLE_ROUTES)[number];

const UUID = '[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}';
const UUID_ONLY = new RegExp(`^${UUID}$`);
const PROJECT_PATH = new RegExp(`^/projects/(${UUID})$`);
const SHEET_PATH = new RegExp(`^/projects/(${UUID})/sheets/(${UUID})$`);

export function isUuid(text: string): boolean {
  return UUID_ONLY.test(text);
}

export function isRouteName(value: unknown): value is RouteName {
  return typeof value === 'string' && (ROUTE_NAMES as readonly string[]).includes(value);
}

function isSimpleRoute(route: string): route is SimpleRoute {
  return (SIMPLE_ROUTES as readonly string[]).includes(route);
}

/** The address of a route record. */
export function pathFor(record: RouteRecord): string {
  const { route, curId, sheetId } = record;
  if (isSimpleRoute(route)) return `/${route}`;
  if (route === 'project') return curId ? `/projects/${curId}` : '/';
  if (route === 'editor') {
    if (curId && sheetId) return `/projects/${curId}/sheets/${sheetId}`;
    if (curId) return `/projects/${curId}`;
    return '/editor';
  }
  return '/';
}

/** The route record of an address, or null when the address names none ("/" included). */
export function parsePath(path: string): RouteRecord | null {
  const trimmed = path.replace(/\/+$/, '') || '/';
  if (trimmed === '/editor') return { route: 'editor' };
  const simple = trimmed.slice(1);
  if (isSimpleRoute(simple)) return { route: simple };
  const sheet = SHEET_PATH.exec(trimmed);
  if (sheet?.[1] && sheet[2]) return { route: 'editor', curId: sheet[1], sheetId: sheet[2] };
  const project = PROJECT_PATH.exec(trimmed);
  if (project?.[1]) return { route: 'project', curId: project[1] };
  return null;
}
