// One project on the dashboard: cover, name, code and site, role, members, age, favourite and folder.
import { useLang, useT } from '../i18n/i18n';
import { relativeTime } from '../i18n/relativeTime';
import type { ProjectFolder } from '../projects/folderService';
import type { MemberSummary, ProjectSummary } from '../projects/projectSummary';
import { Star } from 'lucide-react';
import { Badge } from '../ui/Badge';

const SHOWN_AVATARS = 5;

export interface ProjectCardProps {
  project: ProjectSummary;
  folders: ProjectFolder[];
  /** Favourite and folder are project row fields; only those who may change the row get the controls. */
  mayEdit: boolean;
  onOpen(): void;
  onFavorite(favorite: boolean): void;
  onMove(folderId: string | null): void;
}

function Avatars({ members }: { members: MemberSummary[] }) {
  const t = useT();
  const extra = members.length - SHOWN_AVATARS;
  return (
    <span className="vd-avatars">
      {members.slice(0, SHOWN_AVATARS).map((m) => (
        <span
          key={m.id}
          className={m.status === 'invited' ? 'vd-avatar vd-avatar-invited' : 'vd-avatar'}
          style={{ background: m.color }}
          title={`${m.name} · ${t(`role.${m.role}`)}`}
        >
          {m.initial}
        </span>
      ))}
      {extra > 0 && <span className="vd-avatar vd-avatar-more">{t('dashboard.moreMembers', { n: extra })}</span>}
    </span>
  );
}

export function ProjectCard({ project, folders, mayEdit, onOpen, onFavorite, onMove }: ProjectCardProps) {
  const t = useT();
  const lang = useLang();
  const folderKnown = folders.some((f) => f.id === project.folderId);
  return (
    <li className="vd-project-card" data-project-id={project.id} style={{ borderTopColor: project.color }}>
      <button type="button" className="vd-project-open" onClick={onOpen}>
        <span className="vd-project-cover" style={{ background: project.color }}>
          {project.coverUrl && <img src={project.coverUrl} alt={t('dashboard.cover', { name: project.name })} loading="lazy" />}
        </span>
        <strong>{project.name}</strong>
        <span className="vd-muted">{[project.code, project.site].filter(Boolean).join(' · ')}</span>
        <span className="vd-project-meta">
          <Badge tone={project.myRole === 'owner' ? 'accent' : 'neutral'}>{t(`role.${project.myRole}`)}</Badge>
          {project.sheetCount > 0 && <span className="vd-muted">{t('dashboard.sheets', { n: project.sheetCount })}</span>}
          <time className="vd-muted" dateTime={project.updatedAt ?? undefined}>
            {relativeTime(project.updatedAt, Date.now(), lang)}
          </time>
        </span>
      </button>
      <div className="vd-project-tools">
        <Avatars members={project.members} />
        <button
          type="button"
          className="vd-icon-button"
          aria-label={t('dashboard.favorite')}
          aria-pressed={project.favorite}
          disabled={!mayEdit}
          onClick={() => onFavorite(!project.favorite)}
        >
          <Star size={16} fill={project.favorite ? 'currentColor' : 'none'} aria-hidden="true" />
        </button>
        {mayEdit && folders.length > 0 && (
          <select aria-label={t('dashboard.folder.move')} value={folderKnown ? (project.folderId ?? '') : ''} onChange={(e) => onMove(e.target.value || null)}>
            <option value="">{t('dashboard.folder.unfiled')}</option>
            {folders.map((f) => (
              <option key={f.id} value={f.id}>
                {f.name}
              </option>
            ))}
          </select>
        )}
      </div>
    </li>
  );
}
