// The side panel "역할별 권한": each role with what it may do, and where that is enforced.
import { useT } from '../core/i18n/i18n';
import { ROLES } from '../core/projects/capabilities';

export function RolePermissions() {
  const t = useT();
  return (
    <aside className="vd-members-roles" aria-labelledby="vd-members-roles-title">
      <h2 id="vd-members-roles-title">{t('members.permissionsTitle')}</h2>
      <dl>
        {ROLES.map((role) => (
          <div key={role}>
            <dt>
              <span className={`vd-role-badge vd-role-${role}`}>{t(`role.${role}`)}</span>
            </dt>
            <dd>{t(`members.roleDesc.${role}`)}</dd>
          </div>
        ))}
      </dl>
      <p className="vd-muted">{t('members.serverEnforced')}</p>
    </aside>
  );
}
