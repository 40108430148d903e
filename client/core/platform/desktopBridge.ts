// The desktop program's invoke bridge as the client sees it. The host injects `window.veridraftDesktop`
// before the client's scripts run; its presence is how the client knows it runs on the desktop.
// Bytes cross the bridge as base64 text.

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface UpdateInfo {
  version: string;
  /** Release notes. */
  body: string;
}

export type UpdateDownloadEvent =
  { event: 'Started'; data: { contentLength: number | null } } | { event: 'Progress'; data: { chunkLength: number } } | { event: 'Finished' };

/** Commands, their arguments and their results. */
export interface DesktopCommands {
  dialog_open: { args: { filters: FileFilter[]; multiple: boolean }; result: string | string[] | null };
  dialog_save: { args: { defaultPath: string }; result: string | null };
  file_read: { args: { path: string }; result: string };
  file_write: { args: { path: string; base64: string }; result: null };
  /** Writes the capability report into the program's own data folder; answers the file's path. */
  capability_report_write: { args: { json: string }; result: string };
  update_check: { args: Record<string, never>; result: UpdateInfo | null };
  update_download: { args: Record<string, never>; result: null };
  update_install: { args: Record<string, never>; result: null };
  process_restart: { args: Record<string, never>; result: null };
}

export type DesktopCommand = keyof DesktopCommands;

/** What the desktop program was started with (its settings), handed to the client at start. */
export interface DesktopSettings {
  backendUrl: string;
  publishableKey: string;
  /** Public web origin (AI proxy, version manifest, help pages). */
  webOrigin: string;
  /** The diagnostics setting that asks for the capability report at start. */
  capabilityReport?: boolean;
}

export interface DesktopBridge {
  readonly settings?: DesktopSettings;
  /** Runs a host command. Rejects with an Error whose message is the host's (user-facing) text. */
  invoke<C extends DesktopCommand>(
    command: C,
    args: DesktopCommands[C]['args'],
    /** Progress events of long commands (update_download). */
    onEvent?: (event: UpdateDownloadEvent) => void,
  ): Promise<DesktopCommands[C]['result']>;
}

declare global {
  interface Window {
    veridraftDesktop?: DesktopBridge;
  }
}

/** The host's bridge, when the page runs inside the desktop program. */
export function desktopBridge(): DesktopBridge | null {
  return typeof window !== 'undefined' && window.veridraftDesktop ? window.veridraftDesktop : null;
}
