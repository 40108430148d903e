// The owner's invite form: an address and a role, reset as soon as the invitation is sent.
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { Role } from '../core/projects/projectSummary';

export const INVITE_ROLES: readonly Role[] = ['editor', 'reviewer', 'viewer'];

export interface InviteFormProps {
  enabled: boolean;
  onInvite(email: string, role: Role): Promise<void>;
}

export function InviteForm({ enabled, onInvite }: InviteFormProps) {
  const t = useT();
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<Role>('editor');
  const [busy, setBusy] = useState(false);
  if (!enabled) return <p className="vd-notice">{t('members.ownerOnly')}</p>;

  const address = email.trim();
  return (
    <form
      className="vd-members-invite"
      onSubmit={(event) => {
        event.preventDefault();
        if (!address || busy) return;
        setEmail('');
        setRole('editor');
        setBusy(true);
        void onInvite(address, role).finally(() => setBusy(false));
      }}
    >
      <input
        type="email"
        aria-label={t('members.inviteEmail')}
        placeholder={t('members.emailPlaceholder')}
        value={email}
        onChange={(e) => setEmail(e.target.value)}
      />
      <select aria-label={t('members.inviteRole')} value={role} onChange={(e) => setRole(e.target.value as Role)}>
        {INVITE_ROLES.map((r) => (
          <option key={r} value={r}>
            {t(`role.${r}`)}
          </option>
        ))}
      </select>
      <button type="submit" disabled={!address || busy}>
        {busy ? t('members.sending') : t('members.sendInvite')}
      </button>
    </form>
  );
}
