// The project's members tab: counts, the owner's invite form, the members table with role changes,
// removals, ownership transfer and leaving, the role panel and the member groups dialog.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { Role } from '../core/projects/projectSummary';
import { confirm } from '../core/ui/confirmService';
import { toast } from '../core/ui/toastService';
import { inviteLink, linkOrigin } from '../notify/inviteLink';
import { copyInviteLink } from './copyInviteLink';
import { GroupsDialog } from './GroupsDialog';
import { InviteForm } from './InviteForm';
import { afterTransfer, roleIn, without, withRole } from './memberEdits';
import type { Member } from './memberRecord';
import { changeRole, inviteMember, removeMember, revokeInvitation, sendInviteEmail, transferOwnership } from './memberService';
import { MemberTable } from './MemberTable';
import { RolePermissions } from './RolePermissions';
import { useMemberList } from './useMemberList';
import './members.css';

export interface MembersTabProps {
  client: SupabaseClient;
  projectId: string;
  /** The user's role as the project list last read it. */
  projectRole: Role;
  userId: string;
  /** The project list should be read again. */
  onChanged(): void;
  /** The user left the project. */
  onLeft(): void;
}

export function MembersTab({ client, projectId, projectRole, userId, onChanged, onLeft }: MembersTabProps) {
  const t = useT();
  const list = useMemberList(client, projectId, t('members.loadFailed'));
  const [groupsOpen, setGroupsOpen] = useState(false);
  // A transfer shows the former owner as editor at once, before any reload.
  const myRole = roleIn(list.members, userId, projectRole);
  const members = list.members ?? [];
  const activeCount = members.filter((m) => m.status === 'active').length;
  const pendingCount = members.length - activeCount;

  /** Shows `change` at once, then asks the server; the list is read again either way. */
  const optimistic = async (change: (current: Member[]) => Member[], call: () => Promise<void>) => {
    list.setMembers((current) => current && change(current));
    try {
      await call();
      onChanged();
    } catch (failure) {
      toast.error((failure as Error).message);
    } finally {
      list.reload();
    }
  };

  const invite = async (email: string, role: Role): Promise<boolean> => {
    try {
      await inviteMember(client, projectId, email, role, t('members.inviteFailed'));
      toast.success(t('members.invited', { email }));
      onChanged();
      return true;
    } catch (failure) {
      toast.error((failure as Error).message);
      return false;
    } finally {
      list.reload();
    }
  };

  const copyLink = async (member: Member): Promise<boolean> => {
    if (!member.inviteToken) return false;
    return copyInviteLink(inviteLink(linkOrigin(), projectId, member.inviteToken));
  };

  const resendMail = (member: Member) => {
    sendInviteEmail(client, member.id).then(
      () => toast.success(t('members.resent', { email: member.email })),
      (failure: Error) => toast.error(failure.message),
    );
  };

  const remove = (member: Member) => {
    if (member.status === 'invited') {
      void optimistic(
        (l) => without(l, member.id, 'invited'),
        () => revokeInvitation(client, member.id, t('members.revokeFailed')),
      );
    } else {
      void optimistic(
        (l) => without(l, member.id, 'active'),
        () => removeMember(client, projectId, member.id, t('members.removeFailed')),
      );
    }
  };

  const transfer = async (member: Member) => {
    const ok = await confirm({
      title: t('members.transferTitle'),
      message: t('members.transferMessage', { name: member.name }),
      confirmLabel: t('members.transferConfirm'),
      danger: true,
    });
    if (!ok) return;
    await optimistic(
      (l) => afterTransfer(l, member.id, userId),
      () => transferOwnership(client, projectId, member.id, t('members.transferFailed')),
    );
  };

  const leave = async () => {
    const ok = await confirm({
      title: t('members.leaveTitle'),
      message: t('members.leaveMessage'),
      confirmLabel: t('members.leaveConfirm'),
      danger: true,
    });
    if (!ok) return;
    const failed = t('members.leaveFailed');
    onLeft();
    try {
      await removeMember(client, projectId, userId, failed);
    } catch (failure) {
      toast.error((failure as Error).message);
    } finally {
      onChanged();
    }
  };

  return (
    <div role="tabpanel" className="vd-members">
      <div className="vd-members-main">
        <header className="vd-members-head">
          <div>
            <h2>{t('members.title')}</h2>
            <p className="vd-muted">{t('members.subtitle')}</p>
            <p>
              {t('members.activeCount', { n: activeCount })}
              {pendingCount > 0 && t('members.pendingCount', { m: pendingCount })}
            </p>
          </div>
          {can(myRole, 'manageGroups') && (
            <button type="button" onClick={() => setGroupsOpen(true)}>
              {t('members.manageGroups')}
            </button>
          )}
        </header>
        <InviteForm enabled={can(myRole, 'invite')} onInvite={invite} />
        {list.members === null && !list.error && <p className="vd-muted">{t('members.loading')}</p>}
        {list.error && (
          <p role="alert">
            {list.error}{' '}
            <button type="button" onClick={list.reload}>
              {t('common.retry')}
            </button>
          </p>
        )}
        {list.members && (
          <MemberTable
            members={list.members}
            userId={userId}
            myRole={myRole}
            onRole={(member, role) =>
              void optimistic(
                (l) => withRole(l, member.id, role),
                () => changeRole(client, projectId, member.id, role, t('members.roleFailed')),
              )
            }
            onCopyLink={copyLink}
            onResendMail={resendMail}
            onRemove={remove}
            onTransfer={(member) => void transfer(member)}
            onLeave={() => void leave()}
          />
        )}
      </div>
      <RolePermissions />
      {groupsOpen && <GroupsDialog client={client} projectId={projectId} members={members} onClose={() => setGroupsOpen(false)} />}
    </div>
  );
}
