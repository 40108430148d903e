// Where the backend is: the build's settings, overridden by what the serving origin says about itself.
// Without a publishable key there is no backend and the client runs in demo mode.
export interface BackendSettings {
  url: string;
  publishableKey: string;
  /** The server's page of the mail it kept (a developer's machine without SMTP); absent otherwise. */
  localMailbox?: string;
}

export const CLIENT_CONFIG_PATH = '/client-config.json';

export function buildSettings(env: ImportMetaEnv = import.meta.env): BackendSettings {
  return { url: env.VITE_BACKEND_URL?.trim() ?? '', publishableKey: env.VITE_PUBLISHABLE_KEY?.trim() ?? '' };
}

export function isBackendConfigured(settings: BackendSettings): boolean {
  return settings.publishableKey !== '';
}

/**
 * The served configuration when it is well-formed and carries a key, else the build's. A missing
 * address means the serving origin itself.
 */
export function resolveSettings(build: BackendSettings, served: unknown, origin: string): BackendSettings {
  if (served !== null && typeof served === 'object') {
    const { backendUrl, publishableKey, localMailbox } = served as Record<string, unknown>;
    if (typeof publishableKey === 'string' && publishableKey.trim() !== '') {
      const url = typeof backendUrl === 'string' && backendUrl.trim() !== '' ? backendUrl.trim() : origin;
      const mailbox = typeof localMailbox === 'string' && /^https?:\/\//.test(localMailbox) ? { localMailbox } : {};
      return { url, publishableKey: publishableKey.trim(), ...mailbox };
    }
  }
  if (build.publishableKey && !build.url) return { ...build, url: origin };
  return build;
}

/** The configuration a server announces at `base`; null when it answers with anything but JSON. */
async function fetchServedConfig(base: string, fetchFn: typeof fetch): Promise<unknown> {
  try {
    const response = await fetchFn(`${base}${CLIENT_CONFIG_PATH}`, { cache: 'no-store', headers: { Accept: 'application/json' } });
    // A server without this file answers with the client's index page: only JSON counts.
    if (response.ok && (response.headers.get('content-type') ?? '').includes('json')) return (await response.json()) as unknown;
  } catch {
    // Unreachable: keep the other settings.
  }
  return null;
}

/**
 * The desktop program's own settings when it hands them over with a key (it serves the client itself,
 * so there is no configuration file at the page's origin); without a key it names the backend, which
 * is asked like a serving origin. Otherwise asks the serving origin. Any failure keeps the build's settings.
 */
export async function loadBackendSettings(
  origin: string,
  fetchFn: typeof fetch = fetch,
  build: BackendSettings = buildSettings(),
  hostSettings: unknown = hostProvidedSettings(),
): Promise<BackendSettings> {
  if (hostSettings !== null && typeof hostSettings === 'object') {
    const { backendUrl, publishableKey } = hostSettings as Record<string, unknown>;
    const hostBackend = typeof backendUrl === 'string' ? backendUrl.trim().replace(/\/+$/, '') : '';
    const hostKey = typeof publishableKey === 'string' ? publishableKey.trim() : '';
    if (hostKey || !hostBackend) return resolveSettings(build, hostSettings, origin);
    return resolveSettings(build, await fetchServedConfig(hostBackend, fetchFn), hostBackend);
  }
  return resolveSettings(build, await fetchServedConfig(origin, fetchFn), origin);
}

/** Settings the desktop host passes on its bridge ({ backendUrl, publishableKey, webOrigin }). */
function hostProvidedSettings(): unknown {
  if (typeof window === 'undefined') return null;
  const bridge = window.veridraftDesktop as { settings?: unknown } | undefined;
  return bridge?.settings ?? null;
}

export function publicWebOrigin(): string {
  const host = hostProvidedSettings() as { webOrigin?: unknown } | null;
  if (typeof host?.webOrigin === 'string' && host.webOrigin.trim()) return host.webOrigin.trim().replace(/\/+$/, '');
  const configured = import.meta.env.VITE_PUBLIC_WEB_ORIGIN?.trim();
  if (configured) return configured.replace(/\/+$/, '');
  return typeof window === 'undefined' ? '' : window.location.origin;
}
