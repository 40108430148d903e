// The version gate: operators edit "/app-version.json" to pause synchronisation of old builds
// (`min_supported`) or of every build (`kill_switch`). Versions are three dot-separated numbers; a
// leading "v" is allowed ("v1.0.0" is 1.0.0). A check that fails tells nothing: it never lifts a block.

export const CLIENT_VERSION = '0.0.4';
export const MANIFEST_PATH = '/app-version.json';
export const GATE_CHECK_INTERVAL_MS = 14_400_000;

export interface VersionManifest {
  latest: string;
  min_supported: string;
  kill_switch: boolean;
  notice?: unknown;
}

export interface GateState {
  syncBlocked: boolean;
  reason: 'kill_switch' | 'min_unsupported' | null;
  updateAvailable: boolean;
  notice: string | null;
}

export const NEUTRAL_GATE: GateState = { syncBlocked: false, reason: null, updateAvailable: false, notice: null };

/** [major, minor, patch]; each part read from its leading digits, missing parts 0. */
export function parseVersion(text: string): [number, number, number] {
  const parts = text.trim().replace(/^v/i, '').split('.');
  const read = (i: number) => {
    const digits = /^\d+/.exec(parts[i] ?? '');
    return digits ? parseInt(digits[0], 10) : 0;
  };
  return [read(0), read(1), read(2)];
}

/** True when a is strictly older than b. */
export function isOlder(a: string, b: string): boolean {
  const [x, y] = [parseVersion(a), parseVersion(b)];
  for (let i = 0; i < 3; i += 1) if (x[i] !== y[i]) return x[i]! < y[i]!;
  return false;
}

export function isManifest(value: unknown): value is VersionManifest {
  const m = value as Partial<VersionManifest> | null;
  return typeof m === 'object' && m !== null && typeof m.latest === 'string' && typeof m.min_supported === 'string' && typeof m.kill_switch === 'boolean';
}

export function evaluateGate(current: string, manifest: VersionManifest): GateState {
  const notice = typeof manifest.notice === 'string' ? manifest.notice : null;
  if (manifest.kill_switch) return { syncBlocked: true, reason: 'kill_switch', updateAvailable: isOlder(current, manifest.latest), notice };
  if (isOlder(current, manifest.min_supported)) return { syncBlocked: true, reason: 'min_unsupported', updateAvailable: true, notice };
  return { syncBlocked: false, reason: null, updateAvailable: isOlder(current, manifest.latest), notice };
}

/**
 * The gate after one check: a valid manifest decides; anything else (offline, an error status, a
 * page that is not the manifest) keeps the previous state.
 */
export async function checkVersionGate(options: { url: string; current: string; previous: GateState; fetch?: typeof fetch }): Promise<GateState> {
  const get = options.fetch ?? fetch;
  try {
    const response = await get(options.url, { cache: 'no-store' });
    if (!response.ok) return options.previous;
    const body: unknown = await response.json();
    return isManifest(body) ? evaluateGate(options.current, body) : options.previous;
  } catch {
    return options.previous;
  }
}
