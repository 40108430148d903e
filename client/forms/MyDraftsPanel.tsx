// "내 작성 중 양식": the user's unsubmitted daily logs and inspections across their projects, the
// overdue ones (dated before today) first. Hidden when there are none; a failed load says so
// (and offers a retry) rather than looking like "no drafts".
import type { SupabaseClient } from '@supabase/supabase-js';
import { HardHat, NotebookPen } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { ProjectSummary } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { draftEntries, localDate, type DraftEntry } from './formModel';
import { listMyDrafts } from './formService';
import './forms.css';

type Load = { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'done'; entries: DraftEntry[] };

export function MyDraftsPanel(props: { client: SupabaseClient; projects: readonly ProjectSummary[]; userId: string; onOpen(projectId: string): void }) {
  const t = useT();
  const { client, projects, userId } = props;
  const [load, setLoad] = useState<Load>({ kind: 'loading' });
  const [attempt, setAttempt] = useState(0);
  const ids = projects.map((p) => p.id).join(',');
  useEffect(() => {
    let wanted = true;
    setLoad({ kind: 'loading' });
    listMyDrafts(client, ids ? ids.split(',') : [], userId).then(
      ({ daily, inspections }) => wanted && setLoad({ kind: 'done', entries: draftEntries(daily, inspections, localDate()) }),
      (failure: Error) => wanted && setLoad({ kind: 'failed', message: failure.message }),
    );
    return () => {
      wanted = false;
    };
  }, [client, ids, userId, attempt]);

  if (load.kind === 'done' && load.entries.length === 0) return null;
  const name = (id: string) => projects.find((p) => p.id === id)?.name ?? '';
  const stale = load.kind === 'done' ? load.entries.filter((e) => e.stale).length : 0;
  return (
    <section className="vd-drafts" aria-labelledby="vd-drafts-title" data-testid="my-drafts">
      <header className="vd-drafts-head">
        <h2 id="vd-drafts-title">{t('drafts.title')}</h2>
        {load.kind === 'done' && <span className="vd-forms-count">{t('drafts.count', { n: load.entries.length })}</span>}
        {stale > 0 && <span className="vd-drafts-pill">{t('drafts.overdue', { n: stale })}</span>}
      </header>
      {load.kind === 'loading' && <p className="vd-muted">{t('drafts.loading')}</p>}
      {load.kind === 'failed' && (
        <p role="alert" className="vd-form-error">
          {t('drafts.failed', { message: load.message })}{' '}
          <Button variant="link" onClick={() => setAttempt((a) => a + 1)}>
            {t('drafts.retry')}
          </Button>
        </p>
      )}
      {load.kind === 'done' && (
        <ul className="vd-forms-list">
          {load.entries.map((entry) => {
            const Icon = entry.kind === 'daily' ? NotebookPen : HardHat;
            return (
              <li key={`${entry.kind}:${entry.id}`}>
                <button type="button" className="vd-forms-row" onClick={() => props.onOpen(entry.projectId)}>
                  <Icon size={16} aria-label={t(entry.kind === 'daily' ? 'drafts.daily' : 'drafts.inspection')} />
                  <strong>{entry.date}</strong>
                  <span>{entry.label}</span>
                  <span className="vd-forms-author">{name(entry.projectId)}</span>
                  {entry.stale && <span className="vd-drafts-pill">{t('drafts.overdueTag')}</span>}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
