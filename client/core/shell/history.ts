// Keeps the address bar in step with the shell's route: push for the user's own moves, replace for
// moves that came from back/forward.
import { pathFor, type RouteRecord } from '../routes/routeCodec';

export function syncAddress(record: RouteRecord, fromHistoryNavigation: boolean, loc: Location = window.location, hist: History = window.history): void {
  const path = pathFor(record);
  if (path === loc.pathname) return;
  if (fromHistoryNavigation) hist.replaceState(hist.state, '', `${path}${loc.search}${loc.hash}`);
  else hist.pushState(null, '', path);
}
