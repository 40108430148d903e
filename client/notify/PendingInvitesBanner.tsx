// The dashboard's "받은 초대": the signed-in user's pending invitations, each with its accept button.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { useT } from '../core/i18n/i18n';
import { toast } from '../core/ui/toastService';
import { acceptInvitation, listPendingInvitations, type PendingInvitation } from './invitations';
import './invites.css';

export interface PendingInvitesBannerProps {
  client: SupabaseClient | null;
  email: string;
  onAccepted(projectId: string): void;
}

export function PendingInvitesBanner({ client, email, onAccepted }: PendingInvitesBannerProps) {
  const t = useT();
  const [invites, setInvites] = useState<PendingInvitation[]>([]);
  const fallback = t('members.invites.acceptFailed');

  useEffect(() => {
    if (!client || !email) return;
    let wanted = true;
    listPendingInvitations(client, email, fallback).then(
      (list) => wanted && setInvites(list),
      (failure: Error) => diagnostics().warn('invite', '받은 초대 목록 로드 실패', { error: failure.message }),
    );
    return () => {
      wanted = false;
    };
  }, [client, email, fallback]);

  if (!client || invites.length === 0) return null;

  const accept = (invite: PendingInvitation) => {
    setInvites((list) => list.filter((i) => i.id !== invite.id));
    acceptInvitation(client, invite.token, fallback).then(
      (projectId) => {
        toast.success(t('members.invites.accepted'));
        onAccepted(projectId);
      },
      (failure: Error) => {
        setInvites((list) => (list.some((i) => i.id === invite.id) ? list : [...list, invite]));
        toast.error(failure.message || fallback);
      },
    );
  };

  return (
    <section className="vd-invite-banner" aria-labelledby="vd-invite-banner-title">
      <h2 id="vd-invite-banner-title">{t('members.invites.title')}</h2>
      <ul>
        {invites.map((invite) => (
          <li key={invite.id}>
            <span>{t('members.invites.line', { role: t(`role.${invite.role}`) })}</span>
            <button type="button" onClick={() => accept(invite)}>
              {t('members.invites.accept')}
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
