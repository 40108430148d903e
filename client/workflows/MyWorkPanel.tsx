// "내 업무" on the dashboard: open items assigned to the user, RFIs in the user's court and the
// submittals that wait for the user, across their projects. A failed load says so and offers a retry; it never reads as "nothing to do".
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { localDate } from './issueModel';
import { listAssignedIssues } from './issueService';
import { workEntries, type WorkEntry } from './myWork';
import { listRfisInCourt } from './rfiService';
import { listSubmittalsAwaiting } from './submittalService';
import './workflows.css';

export interface MyWorkPanelProps {
  client: SupabaseClient;
  userId: string;
  projects: readonly { id: string; name: string }[];
  onOpenProject(projectId: string): void;
}

type Load = { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'ready'; entries: WorkEntry[] };

export function MyWorkPanel({ client, userId, projects, onOpenProject }: MyWorkPanelProps) {
  const t = useT();
  const [load, setLoad] = useState<Load>({ kind: 'loading' });
  const [attempt, setAttempt] = useState(0);
  const retry = useCallback(() => setAttempt((a) => a + 1), []);
  // Read again when the set of projects changes, not on every new list of the same projects.
  const idKey = useMemo(
    () =>
      projects
        .map((p) => p.id)
        .sort()
        .join(','),
    [projects],
  );

  useEffect(() => {
    let wanted = true;
    const ids = idKey ? idKey.split(',') : [];
    setLoad({ kind: 'loading' });
    Promise.all([listAssignedIssues(client, ids, userId), listRfisInCourt(client, ids, userId), listSubmittalsAwaiting(client, ids, userId)]).then(
      ([issues, rfis, submittals]) => wanted && setLoad({ kind: 'ready', entries: workEntries(issues, rfis, submittals, localDate()) }),
      (failure: Error) => wanted && setLoad({ kind: 'failed', message: failure.message }),
    );
    return () => {
      wanted = false;
    };
  }, [client, userId, idKey, attempt]);

  const names = new Map(projects.map((p) => [p.id, p.name]));
  const entries = load.kind === 'ready' ? load.entries : [];
  const overdue = entries.filter((e) => e.overdue).length;

  return (
    <section className="vd-mywork" aria-label={t('mywork.title')}>
      <header>
        <h2>{t('mywork.title')}</h2>
        {load.kind === 'ready' && <span className="vd-muted">{t('mywork.count', { n: entries.length })}</span>}
        {overdue > 0 && <span className="vd-mywork-overdue">{t('mywork.overdue', { n: overdue })}</span>}
      </header>
      {load.kind === 'loading' && <p className="vd-muted">{t('mywork.loading')}</p>}
      {load.kind === 'failed' && (
        <p role="alert" className="vd-issues-error">
          {t('mywork.loadFailed')} {load.message}{' '}
          <Button variant="link" onClick={retry}>
            {t('mywork.retry')}
          </Button>
        </p>
      )}
      {load.kind === 'ready' && entries.length === 0 && <p className="vd-muted">{t('mywork.empty')}</p>}
      {entries.length > 0 && (
        <ul className="vd-mywork-list">
          {entries.map((entry) => (
            <li key={`${entry.kind}:${entry.id}`}>
              <button type="button" className="vd-punch-row" data-overdue={entry.overdue} onClick={() => onOpenProject(entry.projectId)}>
                <span className="vd-mywork-kind">{t(`mywork.kind.${entry.kind}`)}</span>
                <span>#{entry.number}</span>
                <span className="vd-punch-title">{entry.title}</span>
                <span className="vd-muted">{names.get(entry.projectId) ?? ''}</span>
                <span>{t(entry.status)}</span>
                <span className={entry.overdue ? 'vd-mywork-overdue' : 'vd-muted'}>{entry.due ? t('mywork.due', { date: entry.due }) : t('mywork.noDue')}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
