// The one platform adapter of the process: how the editor opens and hands out PDF files.
import { desktopAdapter } from './desktopAdapter';
import { mobileAdapter } from './mobileAdapter';
import { detectPlatform, isNativeMobile, type PlatformEnv, type PlatformKind } from './platformKind';
import { webAdapter } from './webAdapter';

export interface PickedFile {
  name: string;
  data: Uint8Array;
}

export interface PlatformAdapter {
  readonly kind: PlatformKind;
  /** "웹", "데스크톱" or "모바일". */
  readonly label: string;
  /** Whether touch input is expected; read again on every access for the web. */
  readonly prefersTouch: boolean;
  /** Lets the user pick one PDF; null when nothing was picked or it could not be read. */
  openPdf(): Promise<PickedFile | null>;
  /**
   * Hands a finished file (a PDF unless told otherwise) to the user. Resolves to false when the user
   * cancelled the save dialog (nothing was written), true once the file was handed over.
   */
  saveFile(name: string, bytes: Uint8Array, mimeType?: string): Promise<boolean>;
}

/** The adapter for `env`: a narrow touch browser is "mobile" to detection but still gets the web adapter. */
export function createPlatformAdapter(env?: PlatformEnv | null): PlatformAdapter {
  const kind = detectPlatform(env);
  if (kind === 'desktop') return desktopAdapter();
  if (kind === 'mobile' && isNativeMobile(env)) return mobileAdapter();
  return webAdapter();
}

let instance: PlatformAdapter | null = null;

export function platformAdapter(): PlatformAdapter {
  instance ??= createPlatformAdapter();
  return instance;
}
