// Whether the client is online, from the one connectivity monitor of the run: the platform's flag,
// confirmed by probing the backend's health path while anything listens.
import { useSyncExternalStore } from 'react';
import { backendSettingsInUse } from '../backend/backendClient';
import { ConnectivityMonitor, healthProbeUrl } from './connectivity';

let monitor: ConnectivityMonitor | null = null;

export function connectivity(): ConnectivityMonitor {
  if (!monitor) {
    const settings = backendSettingsInUse();
    monitor = new ConnectivityMonitor({
      getOnline: () => (typeof navigator === 'undefined' ? true : navigator.onLine),
      events: typeof window === 'undefined' ? undefined : window,
      ...(settings
        ? { probeUrl: healthProbeUrl(settings.url), probeHeaders: { apikey: settings.publishableKey }, fetch: (input, init) => globalThis.fetch(input, init) }
        : {}),
    });
  }
  return monitor;
}

export function useOnline(): boolean {
  const shared = connectivity();
  return useSyncExternalStore(shared.subscribe, () => shared.getSnapshot().online);
}

/** For code outside React: the monitor's last word (the platform's flag until a probe answers). */
export function isOffline(): boolean {
  return !connectivity().getSnapshot().online;
}
