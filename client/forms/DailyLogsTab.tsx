// The project's daily logs (작업일보 tab): the list newest first, and the form of one log.
import type { SupabaseClient } from '@supabase/supabase-js';
import { NotebookPen, Plus } from 'lucide-react';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { ProjectSummary } from '../core/projects/projectSummary';
import { Badge } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import { EmptyState } from '../core/ui/EmptyState';
import { authorLabel } from './authorLabel';
import { DailyLogForm } from './DailyLogForm';
import { mayEditForm, workforceTotal, type DailyLogRow } from './formModel';
import { useFormList } from './useFormList';
import './forms.css';

export function DailyLogsTab({ client, project, userId }: { client: SupabaseClient; project: ProjectSummary; userId: string }) {
  const t = useT();
  const { rows, error, reload } = useFormList<DailyLogRow>(client, 'daily_logs', project.id);
  const [open, setOpen] = useState<{ log: DailyLogRow | null } | null>(null);
  const mayWrite = can(project.myRole, 'writeSiteForms');
  const author = (id: string | null) => authorLabel(t, project.members, id, userId);
  const startNew = () => setOpen({ log: null });

  return (
    <section className="vd-forms" aria-labelledby="vd-daily-title">
      <header className="vd-forms-head">
        <div>
          <h2 id="vd-daily-title">{t('daily.title')}</h2>
          <p className="vd-forms-subtitle">{t('forms.dailySubtitle')}</p>
        </div>
        {rows && <span className="vd-forms-count">{t('daily.count', { n: rows.length })}</span>}
        {mayWrite && (
          <Button variant="primary" onClick={startNew}>
            <Plus size={14} aria-hidden="true" /> {t('daily.new')}
          </Button>
        )}
      </header>
      {error && (
        <p role="alert" className="vd-form-error">
          {error}
        </p>
      )}
      {!rows && !error && <p>{t('forms.loading')}</p>}
      {rows && rows.length === 0 && (
        <EmptyState icon={NotebookPen} title={t('daily.empty')} hint={t('daily.emptyHint')}>
          {mayWrite && (
            <Button variant="primary" onClick={startNew}>
              {t('daily.write')}
            </Button>
          )}
        </EmptyState>
      )}
      {rows && rows.length > 0 && (
        <ul className="vd-forms-list">
          {rows.map((log) => {
            const total = workforceTotal(log.body);
            return (
              <li key={log.id}>
                <button type="button" className="vd-forms-row" onClick={() => setOpen({ log })}>
                  <strong>{log.log_date}</strong>
                  <span>{log.weather ?? '—'}</span>
                  {total > 0 && <span>{t('daily.workforceCount', { total })}</span>}
                  <span className="vd-forms-author">{author(log.author)}</span>
                  <Badge tone={log.status === 'submitted' ? 'success' : 'warning'}>{t(`forms.status.${log.status}`)}</Badge>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {open && (
        <DailyLogForm
          client={client}
          project={project}
          log={open.log}
          editable={mayEditForm(mayWrite, open.log, userId)}
          authorLabel={author(open.log?.author ?? userId)}
          onClose={() => setOpen(null)}
          onDone={() => {
            setOpen(null);
            reload();
          }}
        />
      )}
    </section>
  );
}
