// The project's annotations tab (read-only): every live markup row of the project, grouped by sheet.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { useLang, useT } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { authorLabel } from './authorColors';
import { groupBySheet, rowIconKind, rowLabel } from './annotationGroups';
import type { MarkupRow } from './markupRows';
import { loadProjectMarkupRows } from './markupService';

const ICONS: Record<string, string> = {
  rect: '▭',
  area: '⬠',
  length: '↔',
  count: '#',
  dimension: '⟷',
  text: 'T',
  ai: '✦',
  symbol: '⚑',
  cloud: '☁',
  callout: '💬',
  arrow: '➚',
  highlight: '▤',
  oval: '◯',
  polyline: '⌇',
  other: '•',
};

export interface AnnotationSheet {
  id: string;
  code: string;
  name: string;
}

interface Props {
  client: SupabaseClient;
  projectId: string;
  userId: string;
  sheets: readonly AnnotationSheet[];
  members: readonly MemberSummary[];
  onOpenSheet(sheetId: string, annId: string): void;
}

export function ProjectAnnotations({ client, projectId, userId, sheets, members, onOpenSheet }: Props) {
  const t = useT();
  const lang = useLang();
  const [rows, setRows] = useState<MarkupRow[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [attempt, setAttempt] = useState(0);
  const refresh = useCallback(() => setAttempt((a) => a + 1), []);

  useEffect(() => {
    let wanted = true;
    setRows(null);
    setError(null);
    loadProjectMarkupRows(client, projectId).then(
      (list) => wanted && setRows(list),
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId, attempt]);

  const names = new Map(members.map((m) => [m.id, m.name]));
  const sheetTitle = (id: string) => {
    const sheet = sheets.find((s) => s.id === id);
    return sheet ? [sheet.code, sheet.name].filter(Boolean).join(' ') : t('sync.unknownSheet');
  };
  const date = (value: unknown) => {
    const parsed = typeof value === 'string' ? new Date(value) : null;
    if (!parsed || Number.isNaN(parsed.getTime())) return '';
    return lang === 'ko'
      ? parsed.toLocaleDateString('ko-KR', { year: 'numeric', month: 'long', day: 'numeric' })
      : parsed.toLocaleDateString('en-US', { month: 'short', day: 'numeric' });
  };

  const head = (
    <button type="button" className="vd-icon" aria-label={t('sync.refresh')} title={t('sync.refresh')} onClick={refresh}>
      ↺
    </button>
  );
  if (error) {
    return (
      <div role="tabpanel">
        {head}
        <p role="alert">
          {t('sync.annotationsFailed')}: {error}
        </p>
      </div>
    );
  }
  if (!rows)
    return (
      <div role="tabpanel">
        {head}
        <p className="vd-muted">{t('sync.annotationsLoading')}</p>
      </div>
    );
  if (rows.length === 0)
    return (
      <div role="tabpanel">
        {head}
        <p className="vd-muted">{t('sync.annotationsEmpty')}</p>
      </div>
    );

  return (
    <div role="tabpanel" className="vd-annotations">
      <h2>
        {t('sync.annotations')}{' '}
        <span className="vd-muted">{t(rows.length === 1 ? 'sync.annotationCountOne' : 'sync.annotationCount', { n: rows.length })}</span> {head}
      </h2>
      {groupBySheet(rows).map((group) => {
        const closed = collapsed.has(group.sheetId);
        return (
          <section key={group.sheetId} aria-label={sheetTitle(group.sheetId)}>
            <button
              type="button"
              aria-expanded={!closed}
              onClick={() => {
                const next = new Set(collapsed);
                if (closed) next.delete(group.sheetId);
                else next.add(group.sheetId);
                setCollapsed(next);
              }}
            >
              {closed ? '▸' : '▾'} {sheetTitle(group.sheetId)} <span className="vd-muted">{t('sync.groupCount', { n: group.rows.length })}</span>
            </button>
            {!closed && (
              <ul>
                {group.rows.map((row) => (
                  <li key={row.id ?? `${row.sheet_id}:${row.ann_id}`}>
                    <span aria-hidden>{ICONS[rowIconKind(row.kind)]}</span> <strong>{rowLabel(row)}</strong>{' '}
                    <span className="vd-muted">
                      {authorLabel(row.author, userId, names, t('sync.me'))} · {date(row.created_at)} · {t('sync.page', { n: (row.page_index ?? 0) + 1 })}
                    </span>
                    {row.visibility === 'published' && <span className="vd-role-badge">{t('sync.published')}</span>}
                    <button type="button" className="vd-link-button" onClick={() => onOpenSheet(row.sheet_id, row.ann_id)}>
                      {t('sync.viewOnDrawing')}
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </section>
        );
      })}
    </div>
  );
}
