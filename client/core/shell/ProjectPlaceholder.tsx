// A project's page until the project view arrives: its name and how many drawings it holds.
import { useT } from '../i18n/i18n';
import type { ProjectSummary } from '../projects/projectSummary';

export function ProjectPlaceholder({ project, onBack }: { project: ProjectSummary | undefined; onBack(): void }) {
  const t = useT();
  return (
    <section className="vd-project">
      <button type="button" className="vd-link-button" onClick={onBack}>
        {t('project.back')}
      </button>
      <h1>{project?.name ?? ''}</h1>
      {project && project.sheetCount > 0 && <p className="vd-muted">{t('dashboard.sheets', { n: project.sheetCount })}</p>}
    </section>
  );
}
