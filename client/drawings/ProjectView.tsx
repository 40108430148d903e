// A project's page: tabs, with the sheet list first.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { ProjectSummary } from '../core/projects/projectSummary';
import { SheetCard } from './SheetCard';
import { SheetEditor } from './SheetEditor';
import { UNSORTED_SET, type SheetRecord } from './sheetRecord';
import { listCurrentSheets } from './sheetService';
import { UploadDialog } from './UploadDialog';
import { useUploadRun } from './useUploadRun';
import './drawings.css';

type Tab = 'sheets' | 'members' | 'settings';
const TABS: readonly Tab[] = ['sheets', 'members', 'settings'];

export interface ProjectViewProps {
  client: SupabaseClient;
  project: ProjectSummary;
  userId: string;
  onBack(): void;
  onChanged(): void;
}

/** Sets in the order their first sheet was added. */
function setsOf(sheets: readonly SheetRecord[]): string[] {
  return [...new Set(sheets.map((s) => s.set || UNSORTED_SET))];
}

export function ProjectView({ client, project, userId, onBack, onChanged }: ProjectViewProps) {
  const t = useT();
  const [tab, setTab] = useState<Tab>('sheets');
  const [sheets, setSheets] = useState<SheetRecord[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [uploading, setUploading] = useState(false);
  const [open, setOpen] = useState<SheetRecord | null>(null);
  const mayUpload = project.myRole === 'owner' || project.myRole === 'editor';

  const reload = useCallback(() => {
    setAttempt((a) => a + 1);
    onChanged();
  }, [onChanged]);
  const upload = useUploadRun(client, reload);

  useEffect(() => {
    let wanted = true;
    setLoadError(null);
    listCurrentSheets(client, project.id).then(
      (list) => wanted && setSheets(list),
      (failure: Error) => wanted && setLoadError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, project.id, attempt]);

  if (open) return <SheetEditor client={client} sheet={open} userId={userId} role={project.myRole} onClose={() => setOpen(null)} />;

  const sorted = [...(sheets ?? [])].sort((a, b) =>
    (a.code || a.name).trim().localeCompare((b.code || b.name).trim(), undefined, { numeric: true, sensitivity: 'base' }),
  );

  return (
    <section className="vd-project">
      <button type="button" className="vd-link-button" onClick={onBack}>
        {t('project.back')}
      </button>
      <h1>{project.name}</h1>
      <div role="tablist" className="vd-tabs">
        {TABS.map((name) => (
          <button key={name} type="button" role="tab" aria-selected={tab === name} onClick={() => setTab(name)}>
            {t(`projectTab.${name}`)}
          </button>
        ))}
      </div>
      {tab !== 'sheets' && <p className="vd-muted">{t('shell.comingSoon')}</p>}
      {tab === 'sheets' && (
        <div role="tabpanel">
          {mayUpload && (
            <button type="button" disabled={upload.status !== null} onClick={() => setUploading(true)}>
              {t('sheets.upload')}
            </button>
          )}
          {upload.status && (
            <div className="vd-upload-strip" role="status">
              <span>{upload.status.text}</span>
              <progress max={100} value={upload.status.percent} />
            </div>
          )}
          {upload.error && (
            <div className="vd-upload-error" role="alert">
              {upload.error}
              <button type="button" onClick={() => { upload.clearError(); reload(); }}>
                {t('sheets.retry')}
              </button>
              <button type="button" aria-label={t('uploads.dismiss')} onClick={upload.clearError}>×</button>
            </div>
          )}
          {sheets === null && !loadError && <p className="vd-muted">{t('sheets.loading')}</p>}
          {loadError && <p role="alert">{loadError}</p>}
          {sheets?.length === 0 && (
            <p className="vd-muted">{mayUpload ? t('sheets.emptyUpload') : t('sheets.emptyNoRight')}</p>
          )}
          <ul className="vd-sheet-grid" aria-label={t('projectTab.sheets')}>
            {sorted.map((sheet) => (
              <SheetCard key={sheet.id} client={client} sheet={sheet} onOpen={setOpen} />
            ))}
          </ul>
        </div>
      )}
      {uploading && (
        <UploadDialog
          client={client}
          projectId={project.id}
          sets={setsOf(sheets ?? [])}
          onClose={() => setUploading(false)}
          onStart={(request) => {
            setUploading(false);
            void upload.run(request);
          }}
        />
      )}
    </section>
  );
}
