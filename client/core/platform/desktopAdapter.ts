// The desktop program's adapter: native dialogs and file access over the host's invoke bridge.
import { translate } from '../i18n/i18n';
import { base64ToBytes, bytesToBase64 } from './base64';
import { desktopBridge, type DesktopBridge } from './desktopBridge';
import type { PlatformAdapter } from './platformAdapter';

function requireBridge(missingKey: 'platform.desktopDialogMissing' | 'platform.desktopFsMissing'): DesktopBridge {
  const bridge = desktopBridge();
  if (!bridge) throw new Error(translate('ko', missingKey));
  return bridge;
}

/** The last component of a path written with either separator. */
export function fileNameOf(path: string): string {
  return path.split(/[/\\]/).pop() ?? path;
}

export function desktopAdapter(): PlatformAdapter {
  return {
    kind: 'desktop',
    label: translate('ko', 'platform.desktop'),
    prefersTouch: false,
    async openPdf() {
      const picked = await requireBridge('platform.desktopDialogMissing').invoke('dialog_open', {
        filters: [{ name: 'PDF', extensions: ['pdf'] }],
        multiple: false,
      });
      const path = Array.isArray(picked) ? picked[0] : picked;
      if (!path) return null;
      const base64 = await requireBridge('platform.desktopFsMissing').invoke('file_read', { path });
      return { name: fileNameOf(path), data: base64ToBytes(base64) };
    },
    async saveFile(name, bytes) {
      const path = await requireBridge('platform.desktopDialogMissing').invoke('dialog_save', { defaultPath: name });
      if (!path) return false;
      await requireBridge('platform.desktopFsMissing').invoke('file_write', { path, base64: bytesToBase64(bytes) });
      return true;
    },
  };
}
