// Avatars of who is on the sheet now; a click opens the collaboration panel.
import { useT } from '../core/i18n/i18n';
import type { Role } from '../core/projects/projectSummary';
import type { Participant } from './collaborationSession';
import { initials } from '../core/projects/initials';
import { pileOf } from './pileOrder';

export function roleKey(role: Role) {
  return `collab.role.${role}` as const;
}

export function ParticipantsPile({ participants, selfId, onOpen }: { participants: readonly Participant[]; selfId: string; onOpen(): void }) {
  const t = useT();
  const { shown, more } = pileOf(participants, selfId);
  return (
    <div className="vd-pile" role="group" aria-label={t('collab.participants')}>
      {shown.map((p) => {
        const title = `${p.name}${p.userId === selfId ? ` ${t('collab.you')}` : ''} · ${t(roleKey(p.role))}`;
        return (
          <button key={p.userId} type="button" className="vd-avatar" style={{ background: p.color }} title={title} aria-label={title} onClick={onOpen}>
            {initials(p.name)}
          </button>
        );
      })}
      {more > 0 && (
        <button type="button" className="vd-avatar vd-avatar-more" onClick={onOpen}>
          +{more}
        </button>
      )}
    </div>
  );
}
