// The version history of a sheet chain, newest first. A failed load is an error with a retry,
// never an empty list: "no versions" would tell the user the chain has none.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { useLang, useT } from '../core/i18n/i18n';
import type { SheetRecord } from './sheetRecord';
import { listChainVersions } from './sheetService';
import { listVersionSets, type VersionSet } from './versionSets';

type HistoryState = { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'ready'; versions: SheetRecord[]; sets: VersionSet[] };

export interface VersionHistoryProps {
  client: SupabaseClient;
  sheet: SheetRecord;
  onOpen(sheet: SheetRecord): void;
}

export function VersionHistory({ client, sheet, onOpen }: VersionHistoryProps) {
  const t = useT();
  const lang = useLang();
  const [state, setState] = useState<HistoryState>({ kind: 'loading' });
  const load = useCallback(() => {
    let live = true;
    setState({ kind: 'loading' });
    // Version set names only decorate the rows: the history stands without them.
    Promise.all([listChainVersions(client, sheet.projectId, sheet.sheetNo ?? ''), listVersionSets(client, sheet.projectId).catch(() => [])]).then(
      ([versions, sets]) => live && setState({ kind: 'ready', versions, sets }),
      (failure: unknown) => live && setState({ kind: 'failed', message: failure instanceof Error ? failure.message : t('sheets.versionsLoadFailed') }),
    );
    return () => {
      live = false;
    };
  }, [client, sheet.projectId, sheet.sheetNo, t]);
  useEffect(() => load(), [load]);

  const title = t('sheets.versionHistoryTitle', { name: sheet.name });
  if (state.kind === 'loading') {
    return (
      <section className="vd-sheet-versions" aria-label={title}>
        <p className="vd-muted">{t('sheets.loading')}</p>
      </section>
    );
  }
  if (state.kind === 'failed') {
    return (
      <section className="vd-sheet-versions" aria-label={title}>
        <p role="alert">{state.message}</p>
        <button type="button" className="vd-link-button" onClick={load}>
          {t('sheets.retry')}
        </button>
      </section>
    );
  }
  const setName = (id: string | null) => state.sets.find((s) => s.id === id)?.name;
  return (
    <section className="vd-sheet-versions" aria-label={title}>
      <h4>{title}</h4>
      {state.versions.length === 0 && <p className="vd-muted">{t('sheets.noVersions')}</p>}
      <ul aria-label={t('sheets.versions')}>
        {state.versions.map((v) => {
          const parts = [`v${v.versionNo}`, v.isCurrent ? t('sheets.currentVersion') : t('sheets.pastVersion')];
          if (v.revision) parts.push(t('sheetlist.revision', { revision: v.revision }));
          const set = setName(v.versionSetId);
          if (set) parts.push(set);
          if (v.createdAt) parts.push(new Date(v.createdAt).toLocaleString(lang === 'en' ? 'en-US' : 'ko-KR'));
          parts.push(t(v.markups === 1 ? 'sheets.markupCountOne' : 'sheets.markupCount', { n: v.markups }));
          return (
            <li key={v.id}>
              <button type="button" className="vd-link-button" disabled={!v.opensEditor} onClick={() => onOpen(v)}>
                {parts.join(' · ')}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
