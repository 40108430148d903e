// The editor's "공유 및 초대" dialog: the owner invites by e-mail and gets a link straight into the
// open sheet; everyone sees who has access, with invitees marked and, for the owner, their links.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import { initials } from '../core/projects/initials';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Badge } from '../core/ui/Badge';
import { Dialog } from '../core/ui/Dialog';
import { inviteLink, linkOrigin } from '../notify/inviteLink';
import { copyInviteLink } from './copyInviteLink';
import { CopyLinkButton } from './CopyLinkButton';
import { InviteForm } from './InviteForm';
import { inviteMember, inviteTokenOf } from './memberService';
import { sharePeople, type SharePerson } from './sharePeople';
import './members.css';

/** How long a copy button says "복사됨". */
const COPIED_MS = 2000;

export interface InviteDialogProps {
  client: SupabaseClient;
  projectId: string;
  sheetId: string;
  userId: string;
  role: Role;
  participants: readonly SharePerson[];
  members: readonly MemberSummary[];
  /** The project's member list should be read again (an invitation was sent). */
  onInvited(): void;
  onClose(): void;
}

type SendResult = { kind: 'sent'; email: string; link: string | null } | { kind: 'failed'; message: string };

export function InviteDialog({ client, projectId, sheetId, userId, role, participants, members, onInvited, onClose }: InviteDialogProps) {
  const t = useT();
  const [result, setResult] = useState<SendResult | null>(null);
  const owner = can(role, 'invite');
  const linkTo = (token: string) => inviteLink(linkOrigin(), projectId, token, sheetId);

  const invite = async (email: string, invitedRole: Role): Promise<boolean> => {
    setResult(null);
    try {
      const { token } = await inviteMember(client, projectId, email, invitedRole, t('members.inviteFailed'));
      setResult({ kind: 'sent', email, link: token ? linkTo(token) : null });
      onInvited();
      return true;
    } catch (failure) {
      setResult({ kind: 'failed', message: (failure as Error).message || t('members.inviteFailed') });
      return false;
    }
  };

  const people = sharePeople(participants, members, userId);
  return (
    <Dialog title={t('members.share.title')} onClose={onClose} className="vd-invite-dialog" closeOnOutsideClick={false}>
      {owner && <h3 className="vd-invite-label">{t('members.share.byEmail')}</h3>}
      <InviteForm enabled={owner} onInvite={invite} refusal={t('members.share.ownerOnly')} keepUntilSent />
      {result?.kind === 'failed' && <p role="alert">{result.message}</p>}
      {result?.kind === 'sent' && (
        <div className="vd-invite-sent" role="status">
          <p>{t('members.invited', { email: result.email })}</p>
          {result.link && (
            <>
              <p className="vd-muted">{t('members.share.linkHint', { email: result.email })}</p>
              <div className="vd-invite-link">
                <input readOnly value={result.link} aria-label={t('members.share.linkField')} onFocus={(e) => e.currentTarget.select()} />
                <CopyLinkButton onCopy={() => copyInviteLink(result.link!)} label={t('members.share.copyLink')} copiedMs={COPIED_MS} />
              </div>
            </>
          )}
        </div>
      )}
      <h3 className="vd-invite-label">
        {t('members.share.people')} <span className="vd-muted">{people.length}</span>
      </h3>
      <ul className="vd-invite-people" aria-label={t('members.share.people')}>
        {people.map((p) => {
          const token = p.invited && owner ? inviteTokenOf(p.userId) : null;
          return (
            <li key={p.userId}>
              <span className="vd-invite-avatar" style={{ background: p.color }} aria-hidden="true">
                {initials(p.name)}
              </span>
              <span className="vd-invite-name">
                {p.name}
                {p.self && ` ${t('collab.you')}`}
              </span>
              {p.invited ? <Badge tone="warning">{t('members.share.invitedBadge')}</Badge> : <Badge>{t(`role.${p.role}`)}</Badge>}
              {token ? (
                <CopyLinkButton onCopy={() => copyInviteLink(linkTo(token))} copiedMs={COPIED_MS} />
              ) : (
                <span className={p.online ? 'vd-invite-online' : 'vd-invite-offline'}>{p.online ? t('collab.online') : t('collab.offline')}</span>
              )}
            </li>
          );
        })}
      </ul>
    </Dialog>
  );
}
