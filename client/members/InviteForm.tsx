// The owner's invite form: an address and a role, reset when the invitation goes out (or, for
// `keepUntilSent`, once it has been sent).
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { Role } from '../core/projects/projectSummary';

export const INVITE_ROLES: readonly Role[] = ['editor', 'reviewer', 'viewer'];

export interface InviteFormProps {
  enabled: boolean;
  /** Resolves true once the invitation is sent. */
  onInvite(email: string, role: Role): Promise<boolean>;
  /** Shown instead of the form when it is not enabled. */
  refusal?: string;
  /** Keeps the typed address until the invitation is sent, so a failed send loses nothing. */
  keepUntilSent?: boolean;
}

export function InviteForm({ enabled, onInvite, refusal, keepUntilSent = false }: InviteFormProps) {
  const t = useT();
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<Role>('editor');
  const [busy, setBusy] = useState(false);
  if (!enabled) return <p className="vd-notice">{refusal ?? t('members.ownerOnly')}</p>;

  const address = email.trim();
  return (
    <form
      className="vd-members-invite"
      onSubmit={(event) => {
        event.preventDefault();
        if (!address || busy) return;
        const reset = () => {
          setEmail('');
          setRole('editor');
        };
        if (!keepUntilSent) reset();
        setBusy(true);
        void onInvite(address, role)
          .then((sent) => sent && keepUntilSent && reset())
          .finally(() => setBusy(false));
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
