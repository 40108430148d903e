// The mobile shell's native bridge as the client sees it. The shell injects `window.veridraftMobile`;
// bytes cross it as base64 text.
export interface MobileShareRequest {
  title: string;
  url: string;
  dialogTitle: string;
}

export interface MobileBridge {
  /** True when the page runs inside the native mobile app. */
  isNativePlatform(): boolean;
  /** A file of the app's documents folder, as base64. */
  readDocument(name: string): Promise<string>;
  /** Writes a file into the app's cache folder and answers its URI. */
  writeCache(name: string, base64: string): Promise<string>;
  /** Opens the system share sheet. */
  share(request: MobileShareRequest): Promise<void>;
}

declare global {
  interface Window {
    veridraftMobile?: MobileBridge;
  }
}

export function mobileBridge(): MobileBridge | null {
  return typeof window !== 'undefined' && window.veridraftMobile ? window.veridraftMobile : null;
}
