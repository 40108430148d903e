// The editor's side panel of the live session: who is here, what this user may do, and the log.
import { useT, type Translate } from '../core/i18n/i18n';
import { permissionFor } from '../core/projects/capabilities';
import type { Role } from '../core/projects/projectSummary';
import type { AuditEntry } from './auditLog';
import type { CollabState } from './collaborationSession';
import { roleKey } from './ParticipantsPile';

const SENTENCE = {
  'session.join': 'collab.audit.join',
  'session.leave': 'collab.audit.leave',
  'annotation.add': 'collab.audit.add',
  'annotation.update': 'collab.audit.update',
  'annotation.delete': 'collab.audit.delete',
  'approval.approve': 'collab.audit.approve',
  'approval.reject': 'collab.audit.reject',
  'role.change': 'collab.audit.role',
} as const;

const TONE: Record<Role, string> = { owner: 'info', editor: 'success', reviewer: 'ai', viewer: 'default' };

function auditLine(entry: AuditEntry, t: Translate): string {
  return entry.detail ? `${entry.userName}: ${entry.detail}` : t(SENTENCE[entry.action], { name: entry.userName });
}

const hhmm = (iso: string) => {
  const d = new Date(iso);
  return `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
};

export function CollaborationPanel({
  available,
  state,
  selfId,
  role,
  onClose,
}: {
  available: boolean;
  state: CollabState;
  selfId: string;
  role: Role;
  onClose(): void;
}) {
  const t = useT();
  const permission = permissionFor(role);
  const chips = [
    ['collab.perm.edit', permission.canEdit],
    ['collab.perm.comment', permission.canComment],
    ['collab.perm.approve', permission.canApprove],
    ['collab.perm.manage', permission.canManage],
  ] as const;
  return (
    <aside className="vd-collab-panel" aria-label={t('collab.panelTitle')}>
      <header>
        <h2>{t('collab.panelTitle')}</h2>
        <button type="button" className="vd-icon" aria-label={t('common.close')} onClick={onClose}>
          ×
        </button>
      </header>
      <p className="vd-collab-subtitle">
        {t('collab.subtitle')}{' '}
        {available && <span className={state.active ? 'vd-dot-live' : 'vd-dot-wait'}>{state.active ? t('collab.live') : t('collab.connecting')}</span>}
      </p>
      {!available ? (
        <>
          <p>{t('collab.notStarted')}</p>
          <p className="vd-muted">{t('collab.notStartedHint')}</p>
        </>
      ) : (
        <>
          <h3>
            {t('collab.participants')} <span>{state.participants.length}</span>
          </h3>
          <ul className="vd-collab-people">
            {state.participants.map((p) => (
              <li key={p.userId}>
                <span className="vd-dot" style={{ background: p.color }} />
                {p.name}
                {p.userId === selfId && ` ${t('collab.you')}`}
                <span className={`vd-badge vd-tone-${TONE[p.role]}`}>{t(roleKey(p.role))}</span>
                <span className={p.online ? 'vd-dot-live' : 'vd-dot-off'} title={p.online ? t('collab.online') : t('collab.offline')} />
              </li>
            ))}
          </ul>
          <h3>{t('collab.myPermissions')}</h3>
          <div className="vd-collab-chips">
            {chips.map(([key, on]) => (
              <span key={key} className={on ? 'vd-chip vd-chip-on' : 'vd-chip'} aria-pressed={on}>
                {t(key)}
              </span>
            ))}
          </div>
          <h3>
            {t('collab.auditLog')} <span>{state.auditLog.length}</span>
          </h3>
          {state.auditLog.length === 0 ? (
            <p className="vd-muted">{t('collab.auditEmpty')}</p>
          ) : (
            <ol className="vd-collab-audit">
              {[...state.auditLog].reverse().map((entry) => (
                <li key={entry.id}>
                  <time>{hhmm(entry.timestamp)}</time> {auditLine(entry, t)}
                </li>
              ))}
            </ol>
          )}
        </>
      )}
    </aside>
  );
}
