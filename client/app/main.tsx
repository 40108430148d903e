// The entry script: the first start-up steps (preferences migration, diagnostics and its page hooks)
// and the start-up failure screen, then the rest of the client, loaded and started. Whatever fails on
// the way (a module that throws while loading, a refused start-up step, a view tree that React gives
// up on) shows that screen with its message instead of a blank window.
import { loadBackendSettings } from '../core/backend/backendSettings';
import { startDiagnostics } from '../core/diagnostics/diagnostics';
import { migrateLegacyKeys } from '../core/prefs/legacyMigration';
import { showStartFailure } from '../core/shell/startFailure';

function localStore(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

try {
  migrateLegacyKeys(localStore());
  // Before the rest loads, so that the hooks see everything after.
  const log = startDiagnostics();
  // Asked while the rest downloads rather than after it: the first view waits for the answer.
  const settings = loadBackendSettings(window.location.origin);
  import('./start').then(({ start }) => start(log, showStartFailure, settings)).catch(showStartFailure);
} catch (error) {
  showStartFailure(error);
}
