// The browser's adapter: a hidden file chooser to open, a temporary download link to save.
import { translate } from '../i18n/i18n';
import type { PickedFile, PlatformAdapter } from './platformAdapter';
import { prefersCoarsePointer } from './platformKind';

function openPdfWithChooser(): Promise<PickedFile | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.pdf,application/pdf';
    Object.assign(input.style, { position: 'fixed', width: '1px', height: '1px', left: '-9999px', opacity: '0' });
    let settled = false;
    const finish = (result: PickedFile | null) => {
      if (settled) return;
      settled = true;
      input.remove();
      resolve(result);
    };
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (!file) return finish(null);
      file.arrayBuffer().then(
        (buffer) => finish({ name: file.name, data: new Uint8Array(buffer) }),
        () => finish(null),
      );
    });
    input.addEventListener('cancel', () => finish(null));
    document.body.appendChild(input);
    input.click();
  });
}

export function downloadBytes(name: string, bytes: Uint8Array, type: string): void {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Released after the click has been handled so the download can start.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export function webAdapter(): PlatformAdapter {
  return {
    kind: 'web',
    label: translate('ko', 'platform.web'),
    get prefersTouch() {
      return prefersCoarsePointer();
    },
    openPdf: openPdfWithChooser,
    saveFile: async (name, bytes, mimeType = 'application/pdf') => {
      downloadBytes(name, bytes, mimeType);
      return true;
    },
  };
}
