// The dashboard: the user's projects. The full project list with its tools comes with the projects view.
import { useT } from '../i18n/i18n';
import type { ProjectSummary } from '../projects/projectSummary';

export interface DashboardProps {
  projects: ProjectSummary[] | null;
  demo: boolean;
  onOpen(projectId: string): void;
}

export function Dashboard({ projects, demo, onOpen }: DashboardProps) {
  const t = useT();
  return (
    <section className="vd-dashboard">
      <h1>{t('dashboard.title')}</h1>
      {demo && <p className="vd-notice">{t('dashboard.demo')}</p>}
      {projects === null && <p className="vd-muted">{t('dashboard.loading')}</p>}
      {projects?.length === 0 && <p className="vd-muted">{t('dashboard.empty')}</p>}
      <ul className="vd-project-grid" aria-label={t('dashboard.title')}>
        {projects?.map((project) => (
          <li key={project.id}>
            <button type="button" className="vd-project-card" style={{ borderTopColor: project.color }} onClick={() => onOpen(project.id)}>
              <strong>{project.name}</strong>
              <span className="vd-muted">{[project.code, project.site].filter(Boolean).join(' · ')}</span>
              <span className="vd-role-badge">{t(`role.${project.myRole}`)}</span>
              {project.sheets.length > 0 && <span className="vd-muted">{t('dashboard.sheets', { n: project.sheets.length })}</span>}
              {project.members.length > 0 && <span className="vd-muted">{t('dashboard.members', { n: project.members.length })}</span>}
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
