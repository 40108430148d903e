// Which platform the client runs on: the desktop program, the mobile shell or a plain browser.
import type { DesktopBridge } from './desktopBridge';
import type { MobileBridge } from './mobileBridge';

export type PlatformKind = 'web' | 'desktop' | 'mobile';

/** What detection looks at; the page's window in the client, a stand-in in tests. */
export interface PlatformEnv {
  veridraftDesktop?: DesktopBridge;
  veridraftMobile?: MobileBridge;
  matchMedia?: (query: string) => { matches: boolean };
}

function currentEnv(): PlatformEnv | null {
  return typeof window === 'undefined' ? null : window;
}

export function isNativeMobile(env: PlatformEnv | null = currentEnv()): boolean {
  try {
    return env?.veridraftMobile?.isNativePlatform() === true;
  } catch {
    return false;
  }
}

function mediaMatches(env: PlatformEnv, query: string): boolean {
  try {
    return env.matchMedia?.(query).matches === true;
  } catch {
    return false;
  }
}

export function prefersCoarsePointer(env: PlatformEnv | null = currentEnv()): boolean {
  return env !== null && mediaMatches(env, '(pointer: coarse)');
}

export function detectPlatform(env: PlatformEnv | null = currentEnv()): PlatformKind {
  if (!env) return 'web';
  if (env.veridraftDesktop) return 'desktop';
  if (isNativeMobile(env)) return 'mobile';
  if (mediaMatches(env, '(pointer: coarse)') && mediaMatches(env, '(max-width: 820px)')) return 'mobile';
  return 'web';
}
