// How the standalone editor asks the user for a drawing file: the desktop host's native dialog when
// the page runs inside it, else an invisible file chooser.
import { desktopBridge } from '../../core/platform/desktopBridge';
import { platformAdapter } from '../../core/platform/platformAdapter';
import type { IncomingFile } from '../documents/openDocument';
import { uiText } from '../../core/i18n/i18n';

export interface EditorPlatform {
  /** "웹", "데스크톱" or "모바일": shown at the right of the status line. */
  label: string;
  /** Whether touch input is expected (read again on every access). */
  readonly prefersTouch?: boolean;
  /** Lets the user pick one drawing; null when nothing was chosen or it could not be read. */
  openDrawing(): Promise<IncomingFile | null>;
  /** Hands a finished file to the user (download or save dialog); false when the user cancelled. */
  saveFile(name: string, bytes: Uint8Array, mimeType?: string): Promise<boolean>;
}

const saveFile = (name: string, bytes: Uint8Array, mimeType?: string) => platformAdapter().saveFile(name, bytes, mimeType);

/** Drawings the standalone editor opens: PDF pages, images and DXF plans. */
const ACCEPT = '.pdf,application/pdf,.png,.jpg,.jpeg,.webp,image/png,image/jpeg,image/webp,.dxf';

export function defaultEditorPlatform(): EditorPlatform {
  const bridge = desktopBridge();
  if (bridge) {
    return {
      get label() {
        return uiText('platform.desktop');
      },
      async openDrawing() {
        const picked = await bridge.invoke('dialog_open', {
          filters: [{ name: uiText('editor.drawingFilter'), extensions: ['pdf', 'png', 'jpg', 'jpeg', 'webp', 'dxf'] }],
          multiple: false,
        });
        const path = Array.isArray(picked) ? picked[0] : picked;
        if (!path) return null;
        const base64 = await bridge.invoke('file_read', { path });
        const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        return { name: path.split(/[\\/]/).pop() ?? path, data };
      },
      saveFile,
    };
  }
  return {
    get label() {
      return uiText('platform.web');
    },
    get prefersTouch() {
      return platformAdapter().prefersTouch;
    },
    openDrawing: pickWithChooser,
    saveFile,
  };
}

/** The status line's platform label: " · " and the word for touch appended on touch platforms. */
export function platformStatusLabel(platform: Pick<EditorPlatform, 'label' | 'prefersTouch'>, touchWord: string): string {
  return platform.prefersTouch ? `${platform.label} · ${touchWord}` : platform.label;
}

function pickWithChooser(): Promise<IncomingFile | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = ACCEPT;
    input.dataset.testid = 'editor-file-chooser';
    Object.assign(input.style, { position: 'fixed', width: '1px', height: '1px', left: '-9999px', opacity: '0' });
    let settled = false;
    const finish = (file: IncomingFile | null) => {
      if (settled) return;
      settled = true;
      input.remove();
      resolve(file);
    };
    input.addEventListener('change', async () => {
      const chosen = input.files?.[0];
      if (!chosen) return finish(null);
      try {
        finish({ name: chosen.name, data: new Uint8Array(await chosen.arrayBuffer()), mimeType: chosen.type });
      } catch {
        finish(null);
      }
    });
    input.addEventListener('cancel', () => finish(null));
    document.body.appendChild(input);
    input.click();
  });
}
