// Invite codes of the selected organisation, for its owners and admins: issue by e-mail, copy a
// pending code again, revoke.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState, type FormEvent } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { toast } from '../core/ui/toastService';
import { INVITABLE_ROLES, type OrgInvitation, type OrgRole } from './orgModel';
import { ROLE_LABEL } from './OrgMembers';
import { invitationCode, inviteByEmail, revokeInvitation } from './orgService';

const COPIED_MS = 1600;

export function OrgInvites(props: { client: SupabaseClient; orgId: string; invitations: OrgInvitation[]; onChanged(): void }) {
  const t = useT();
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<OrgRole>('member');
  const [copied, setCopied] = useState<string | null>(null);
  const [issued, setIssued] = useState<string | null>(null);
  const failed = t('agents.requestFailed');

  const invite = async (event: FormEvent) => {
    event.preventDefault();
    if (!email.includes('@')) return;
    try {
      setIssued(await inviteByEmail(props.client, props.orgId, email, role, failed));
      setEmail('');
      toast.success(t('orgs.invited'));
      props.onChanged();
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  const copy = async (id: string) => {
    try {
      await navigator.clipboard.writeText(await invitationCode(props.client, id, failed));
      setCopied(id);
      setTimeout(() => setCopied((current) => (current === id ? null : current)), COPIED_MS);
    } catch {
      toast.error(t('orgs.copyFailed'));
    }
  };

  const revoke = async (id: string) => {
    try {
      await revokeInvitation(props.client, id, t('orgs.revokeFailed'));
      props.onChanged();
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  return (
    <div className="vd-agent-section">
      <h3>{t('orgs.inviteTitle')}</h3>
      <form className="vd-row" onSubmit={(e) => void invite(e)}>
        <input type="email" aria-label={t('orgs.inviteEmail')} placeholder={t('orgs.inviteEmail')} value={email} onChange={(e) => setEmail(e.target.value)} />
        <select aria-label={t('orgs.inviteRole')} value={role} onChange={(e) => setRole(e.target.value as OrgRole)}>
          {INVITABLE_ROLES.map((r) => (
            <option key={r} value={r}>
              {t(ROLE_LABEL[r])}
            </option>
          ))}
        </select>
        <Button type="submit" variant="primary" disabled={!email.includes('@')}>
          {t('orgs.invite')}
        </Button>
      </form>
      {issued && (
        <code className="vd-token-box" data-testid="org-invite-code">
          {issued}
        </code>
      )}
      <p className="vd-muted">{t('orgs.inviteNote')}</p>
      {props.invitations.length > 0 && (
        <>
          <h3>{t('orgs.pendingTitle')}</h3>
          <ul className="vd-agent-list">
            {props.invitations.map((invitation) => (
              <li key={invitation.id}>
                <span>{invitation.email}</span>
                <span className="vd-muted">{t(ROLE_LABEL[invitation.role])}</span>
                <Button onClick={() => void copy(invitation.id)}>{copied === invitation.id ? t('orgs.copied') : t('orgs.copy')}</Button>
                <Button variant="quiet" onClick={() => void revoke(invitation.id)}>
                  {t('orgs.revokeInvite')}
                </Button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
