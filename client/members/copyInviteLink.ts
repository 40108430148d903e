// Copies an invite link; when the clipboard is refused (no focus, no permission) the link is shown
// in a toast so it can be copied by hand.
import { uiText } from '../core/i18n/i18n';
import { toast } from '../core/ui/toastService';

export async function copyInviteLink(link: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(link);
    return true;
  } catch {
    toast.show('info', uiText('members.copyFailed', { link }), 0);
    return false;
  }
}
