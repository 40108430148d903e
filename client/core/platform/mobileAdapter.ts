// The mobile shell's adapter: a fixed inbox file to open, the share sheet to hand a file out.
import { translate } from '../i18n/i18n';
import { base64ToBytes, bytesToBase64 } from './base64';
import { mobileBridge, type MobileBridge } from './mobileBridge';
import type { PlatformAdapter } from './platformAdapter';

const INBOX_FILE = 'inbox.pdf';

function requireBridge(missingKey: 'platform.mobileFsMissing' | 'platform.mobileShareMissing'): MobileBridge {
  const bridge = mobileBridge();
  if (!bridge) throw new Error(translate('ko', missingKey));
  return bridge;
}

export function mobileAdapter(): PlatformAdapter {
  return {
    kind: 'mobile',
    label: translate('ko', 'platform.mobile'),
    prefersTouch: true,
    async openPdf() {
      const bridge = requireBridge('platform.mobileFsMissing');
      try {
        return { name: INBOX_FILE, data: base64ToBytes(await bridge.readDocument(INBOX_FILE)) };
      } catch {
        return null;
      }
    },
    async saveFile(name, bytes) {
      const files = requireBridge('platform.mobileFsMissing');
      const sharing = requireBridge('platform.mobileShareMissing');
      const uri = await files.writeCache(name, bytesToBase64(bytes));
      await sharing.share({ title: name, url: uri, dialogTitle: translate('ko', 'platform.shareDialogTitle') });
      return true;
    },
  };
}
