// A project's page until the project view arrives: its name and drawings.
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
      {project && (
        <ul>
          {project.sheets.map((sheet) => (
            <li key={sheet.id}>
              {sheet.code} {sheet.name} <span className="vd-muted">({sheet.set})</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
