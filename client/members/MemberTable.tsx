// The members table: active members, then the pending invitees, with the actions the user may take.
import { Fragment } from 'react';
import { useT } from '../core/i18n/i18n';
import type { Role } from '../core/projects/projectSummary';
import { INVITE_ROLES } from './InviteForm';
import { rowActions } from './memberEdits';
import type { Member } from './memberRecord';
import { Crown } from 'lucide-react';
import { CopyLinkButton } from './CopyLinkButton';

/** How long the copy button says "복사됨". */
export const COPIED_MS = 1600;

export interface MemberTableProps {
  members: readonly Member[];
  userId: string;
  myRole: Role;
  onRole(member: Member, role: Role): void;
  onCopyLink(member: Member): Promise<boolean>;
  onResendMail(member: Member): void;
  onRemove(member: Member): void;
  onTransfer(member: Member): void;
  onLeave(): void;
}

export function MemberTable(props: MemberTableProps) {
  const t = useT();
  const active = props.members.filter((m) => m.status === 'active');
  const invited = props.members.filter((m) => m.status === 'invited');
  return (
    <table className="vd-members-table">
      <thead>
        <tr>
          <th scope="col">{t('members.colMember')}</th>
          <th scope="col">{t('members.colOrg')}</th>
          <th scope="col">{t('members.colRole')}</th>
          <th scope="col">{t('members.colStatus')}</th>
          <th scope="col">{t('members.colActions')}</th>
        </tr>
      </thead>
      <tbody>
        {active.map((m) => (
          <MemberRowView key={`a:${m.id}`} member={m} {...props} />
        ))}
        {invited.length > 0 && (
          <Fragment>
            <tr className="vd-members-section">
              <th colSpan={5} scope="rowgroup">
                {t('members.pendingSection')}
              </th>
            </tr>
            {invited.map((m) => (
              <MemberRowView key={`i:${m.id}`} member={m} {...props} />
            ))}
          </Fragment>
        )}
      </tbody>
    </table>
  );
}

function MemberRowView({ member, userId, myRole, onRole, onCopyLink, onResendMail, onRemove, onTransfer, onLeave }: MemberTableProps & { member: Member }) {
  const t = useT();
  const actions = rowActions(member, userId, myRole);
  const self = member.status === 'active' && member.id === userId;
  return (
    <tr>
      <td>
        <div className="vd-members-who">
          <span className="vd-members-avatar" style={{ background: member.color }} aria-hidden="true">
            {member.initial}
          </span>
          <div>
            <span className="vd-members-name">
              {member.name}
              {self && <span className="vd-members-me">{t('members.me')}</span>}
            </span>
            {member.email && <span className="vd-muted vd-members-email">{member.email}</span>}
          </div>
        </div>
      </td>
      <td>{member.org}</td>
      <td>
        {actions.chooseRole ? (
          <select aria-label={t('members.roleOf', { name: member.name })} value={member.role} onChange={(e) => onRole(member, e.target.value as Role)}>
            {INVITE_ROLES.map((r) => (
              <option key={r} value={r}>
                {t(`role.${r}`)}
              </option>
            ))}
          </select>
        ) : (
          <span className={`vd-role-badge vd-role-${member.role}`}>{t(`role.${member.role}`)}</span>
        )}
      </td>
      <td>{member.status === 'active' ? t('members.statusActive') : t('members.statusInvited')}</td>
      <td>
        <div className="vd-members-actions">
          {actions.copyLink &&
            (member.inviteToken ? (
              <CopyLinkButton onCopy={() => onCopyLink(member)} copiedMs={COPIED_MS} />
            ) : (
              <button type="button" title={t('members.linkByMail')} onClick={() => onResendMail(member)}>
                {t('members.resendMail')}
              </button>
            ))}
          {actions.transfer && (
            <button
              type="button"
              className="vd-members-crown"
              title={t('members.transfer')}
              aria-label={t('members.transfer')}
              onClick={() => onTransfer(member)}
            >
              <Crown size={16} aria-hidden="true" />
            </button>
          )}
          {actions.remove && (
            <button type="button" onClick={() => onRemove(member)}>
              {t('members.remove')}
            </button>
          )}
          {actions.leave && (
            <button type="button" onClick={onLeave}>
              {t('members.leave')}
            </button>
          )}
        </div>
      </td>
    </tr>
  );
}
