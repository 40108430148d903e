// Accepts the invitation of an invite link once a user is signed in (at start or after signing in),
// then opens its project; a refusal is shown with the server's reason.
import { useEffect } from 'react';
import { backend } from '../core/backend/backendClient';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { useT } from '../core/i18n/i18n';
import { toast } from '../core/ui/toastService';
import { acceptLinkInvitation, readLinkInvitation, type LinkAcceptance } from './invitations';

export function useLinkInvitation(userId: string | null, onAccepted: (accepted: LinkAcceptance) => void): void {
  const t = useT();
  const fallback = t('members.invites.acceptFailed');
  useEffect(() => {
    const client = backend();
    const pending = readLinkInvitation();
    if (!client || !userId || !pending) return;
    let wanted = true;
    // The remembered user shows before the session is confirmed; without a session the waiting
    // invitation is kept for the sign-in rather than refused.
    const accepting = client.auth.getSession().then(({ data }) => (data.session ? acceptLinkInvitation(client, pending, fallback) : null));
    accepting.then(
      (accepted) => {
        if (!accepted) return;
        diagnostics().info('invite', '초대 수락', { projectId: accepted.projectId });
        if (wanted) onAccepted(accepted);
      },
      (failure: Error) => {
        diagnostics().warn('invite', '초대 수락 실패', { error: failure.message });
        if (wanted) toast.error(failure.message || fallback);
      },
    );
    return () => {
      wanted = false;
    };
    // onAccepted is a fresh closure each render; the acceptance depends on the user alone.
  }, [userId, fallback]);
}
