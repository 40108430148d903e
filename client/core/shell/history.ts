// Keeps the address bar in step with the shell's route: push for the user's own moves, replace for
// moves that came from back/forward.
import { diagnostics } from '../diagnostics/diagnostics';
import { pathFor, type RouteRecord } from '../routes/routeCodec';

/**
 * Changes the address without loading a page. A browser may refuse (a SecurityError for an address it
 * deems of another origin): the view then stays where it is and the refusal goes to the diagnostics
 * log, since the address only mirrors the shell's state. True when the address changed.
 */
export function changeAddress(mode: 'push' | 'replace', url: string, hist: History = window.history, state: unknown = hist.state): boolean {
  try {
    if (mode === 'push') hist.pushState(state, '', url);
    else hist.replaceState(state, '', url);
    return true;
  } catch (error) {
    diagnostics().warn('route', '주소를 바꾸지 못했습니다', { url, error: error instanceof Error ? error.message : String(error) });
    return false;
  }
}

export function syncAddress(record: RouteRecord, fromHistoryNavigation: boolean, loc: Location = window.location, hist: History = window.history): void {
  const path = pathFor(record);
  if (path === loc.pathname) return;
  if (fromHistoryNavigation) changeAddress('replace', `${path}${loc.search}${loc.hash}`, hist);
  else changeAddress('push', path, hist, null);
}
