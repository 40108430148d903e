// A sample project of demo mode (no backend): its drawings, each opening the bundled sample plan in
// the editor. Changes stay in the editor's memory; a viewer's project opens read-only.
import { useEffect, useState } from 'react';
import samplePlanUrl from '../../assets/samples/architectural-plan.pdf?url';
import { useT } from '../core/i18n/i18n';
import { DEMO_USER_ID, demoSheets } from '../core/projects/demoProjects';
import { setLabel, type ProjectSummary, type SheetSummary } from '../core/projects/projectSummary';
import { EditorView } from '../views/EditorView';
import type { IncomingFile } from '../editor/documents/openDocument';
import './drawings.css';

interface Props {
  project: ProjectSummary;
  onBack(): void;
}

export function DemoProjectView({ project, onBack }: Props) {
  const t = useT();
  const [open, setOpen] = useState<SheetSummary | null>(null);
  const [file, setFile] = useState<IncomingFile | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    let wanted = true;
    setFile(null);
    setError(null);
    fetch(samplePlanUrl)
      .then((response) => {
        if (!response.ok) throw new Error(t('sheets.noFile'));
        return response.arrayBuffer();
      })
      .then(
        (bytes) => wanted && setFile({ name: `${open.name}.pdf`, data: new Uint8Array(bytes), mimeType: 'application/pdf' }),
        (failure: Error) => wanted && setError(failure.message),
      );
    return () => {
      wanted = false;
    };
  }, [open, t]);

  if (open) {
    const viewer = project.myRole === 'viewer';
    const bar = (
      <div className="vd-sheet-editor-bar">
        <button type="button" onClick={() => setOpen(null)}>
          {t('sheets.backToList')}
        </button>
        <span className="vd-sheet-editor-title">
          {open.code} {open.name}
        </span>
        {!file && !error && <span className="vd-muted">{t('sheets.opening')}</span>}
        {error && <span role="alert">{error}</span>}
      </div>
    );
    if (!file) return bar;
    return (
      <EditorView
        key={open.id}
        initialFile={file}
        allowOpen={false}
        readOnly={viewer}
        readOnlyReason="role"
        session={{ userId: DEMO_USER_ID, role: project.myRole }}
        lead={bar}
      />
    );
  }

  return (
    <section className="vd-project">
      <button type="button" className="vd-link-button" onClick={onBack}>
        {t('project.back')}
      </button>
      <h1>{project.name}</h1>
      <p className="vd-muted">{t('demo.sheetsHint')}</p>
      <ul aria-label={t('demo.sheets')}>
        {demoSheets(project.id).map((sheet) => (
          <li key={sheet.id}>
            <button type="button" className="vd-link-button" onClick={() => setOpen(sheet)}>
              {sheet.code} {sheet.name}
            </button>{' '}
            <span className="vd-muted">({setLabel(sheet.set, t)})</span>
          </li>
        ))}
      </ul>
    </section>
  );
}
