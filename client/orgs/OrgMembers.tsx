// The members of the selected organisation, with remove (owners and admins) and leave (anyone but
// an owner).
import type { SupabaseClient } from '@supabase/supabase-js';
import { useT } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';
import { Badge } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import { toast } from '../core/ui/toastService';
import { memberAction, memberLabel, runsOrg, type Identity, type OrgMember, type OrgRole } from './orgModel';
import { removeMember } from './orgService';

export const ROLE_LABEL: Record<OrgRole, TextKey> = {
  owner: 'orgs.roleOwner',
  admin: 'orgs.roleAdmin',
  billing: 'orgs.roleBilling',
  member: 'orgs.roleMember',
  guest: 'orgs.roleGuest',
};

export function OrgMembers(props: {
  client: SupabaseClient;
  orgId: string;
  me: string;
  myRole: OrgRole | undefined;
  members: OrgMember[];
  identities: ReadonlyMap<string, Identity>;
  onChanged(): void;
}) {
  const t = useT();
  const act = async (member: OrgMember, action: 'leave' | 'remove') => {
    const leaving = action === 'leave';
    const ok = await confirm({
      title: t(leaving ? 'orgs.leaveTitle' : 'orgs.removeTitle'),
      message: t(leaving ? 'orgs.leaveConfirm' : 'orgs.removeConfirm'),
      danger: true,
    });
    if (!ok) return;
    try {
      await removeMember(props.client, props.orgId, member.user_id, t('orgs.removeFailed'));
      props.onChanged();
    } catch (error) {
      toast.error((error as Error).message);
    }
  };
  return (
    <div className="vd-agent-section">
      <h3>{t('orgs.membersTitle')}</h3>
      <ul className="vd-agent-list" aria-label={t('orgs.membersTitle')}>
        {props.members.map((member) => {
          const action = memberAction(member, props.me, props.myRole);
          return (
            <li key={member.user_id}>
              <span>{memberLabel(member, props.me, props.identities, t('orgs.me'))}</span>
              <Badge tone={runsOrg(member.role) ? 'accent' : 'neutral'}>{t(ROLE_LABEL[member.role])}</Badge>
              {action && (
                <Button variant="quiet" onClick={() => void act(member, action)}>
                  {t(action === 'leave' ? 'orgs.leave' : 'orgs.remove')}
                </Button>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
