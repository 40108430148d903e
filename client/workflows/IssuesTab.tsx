// The project's "검측" tab: dashboard counts, filters, a sortable table of the items, and the
// detail of one item with its status buttons and activity.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Download } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { useEngine } from '../core/engine/useEngine';
import { Button } from '../core/ui/Button';
import { Select } from '../core/ui/Select';
import { Table, type Column } from '../core/ui/Table';
import { IssueDetail } from './IssueDetail';
import {
  filterActive,
  filterIssues,
  isOverdue,
  ISSUE_PRIORITIES,
  ISSUE_STATUSES,
  localDate,
  nextSort,
  NO_FILTER,
  normalPriority,
  normalStatus,
  PRIORITY_LABEL,
  sortIssues,
  STATUS_LABEL,
  type IssueFilter,
  type IssueRow,
  type Sort,
  type SortKey,
} from './issueModel';
import { issueCsvFileName, issueCsvLines, saveCsv } from './issueCsv';
import { listIssues } from './issueService';
import { memberName } from './memberName';
import { StatusChip } from './StatusChip';
import './workflows.css';

export interface IssuesTabProps {
  client: SupabaseClient;
  projectId: string;
  role: Role;
  members: readonly MemberSummary[];
  /** The item to open first (a notification's target). */
  initialSelectedId?: string | null;
  userId?: string | null;
}

export function IssuesTab({ client, projectId, role, members, initialSelectedId = null, userId = null }: IssuesTabProps) {
  const t = useT();
  const [issues, setIssues] = useState<IssueRow[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [filter, setFilter] = useState<IssueFilter>(NO_FILTER);
  const [sort, setSort] = useState<Sort>({ key: 'number', ascending: true });
  const [selected, setSelected] = useState<string | null>(initialSelectedId);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);
  const { engine } = useEngine();

  useEffect(() => {
    let wanted = true;
    setLoadError(null);
    listIssues(client, projectId).then(
      (rows) => wanted && setIssues(rows),
      (failure: Error) => wanted && setLoadError(failure.message || t('issues.loadFailed')),
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId, attempt, t]);

  const today = localDate();
  const shown = useMemo(() => sortIssues(filterIssues(issues ?? [], filter, today), sort), [issues, filter, sort, today]);
  const active = members.filter((m) => m.status === 'active');
  const current = issues?.find((issue) => issue.id === selected) ?? null;

  if (current) {
    return <IssueDetail client={client} issue={current} role={role} members={members} userId={userId} onBack={() => setSelected(null)} onChanged={reload} />;
  }

  const kpis = [
    { key: 'issues.kpi.inProgress', n: (issues ?? []).filter((i) => normalStatus(i.status) !== 'closed').length },
    { key: 'issues.kpi.overdue', n: (issues ?? []).filter((i) => isOverdue(i, today)).length },
    { key: 'issues.kpi.urgent', n: (issues ?? []).filter((i) => i.priority === 'urgent' && normalStatus(i.status) !== 'closed').length },
    { key: 'issues.kpi.closed', n: (issues ?? []).filter((i) => normalStatus(i.status) === 'closed').length },
  ] as const;

  const sortHead = (key: SortKey, label: string) => (
    <button
      type="button"
      className="vd-sort-head"
      aria-sort={sort.key === key ? (sort.ascending ? 'ascending' : 'descending') : 'none'}
      onClick={() => setSort(nextSort(sort, key))}
    >
      {label}
      {sort.key === key ? (sort.ascending ? ' ▲' : ' ▼') : ''}
    </button>
  );
  const columns: Column<IssueRow>[] = [
    {
      key: 'number',
      head: sortHead('number', t('issues.col.number')),
      cell: (row) => (
        <button type="button" className="vd-issue-number" data-status={normalStatus(row.status)} onClick={() => setSelected(row.id)}>
          #{row.number}
        </button>
      ),
    },
    {
      key: 'title',
      head: t('issues.col.title'),
      cell: (row) => (
        <button type="button" className="vd-link-button" onClick={() => setSelected(row.id)}>
          {row.title}
        </button>
      ),
    },
    {
      key: 'status',
      head: sortHead('status', t('issues.col.status')),
      cell: (row) => (
        <>
          <StatusChip status={row.status} />
          {row.recheck_round > 0 && <span className="vd-recheck">{t('issues.recheckBadge', { n: row.recheck_round })}</span>}
        </>
      ),
    },
    { key: 'priority', head: sortHead('priority', t('issues.col.priority')), cell: (row) => t(PRIORITY_LABEL[normalPriority(row.priority)]) },
    { key: 'assignee', head: t('issues.col.assignee'), cell: (row) => memberName(members, row.assignee) },
    { key: 'due', head: sortHead('due', t('issues.col.due')), cell: (row) => row.due_date ?? '' },
    { key: 'created', head: sortHead('created', t('issues.col.created')), cell: (row) => row.created_at.slice(0, 10) },
  ];

  return (
    <section className="vd-issues" aria-label={t('issues.title')}>
      <header className="vd-issues-head">
        <h2>
          {t('issues.title')} <span className="vd-muted">{t('issues.count', { n: issues?.length ?? 0 })}</span>
        </h2>
        <Button
          icon={Download}
          disabled={!engine || shown.length === 0}
          title={shown.length === 0 ? t('issues.nothingToExport') : undefined}
          onClick={() => engine && saveCsv(engine.measure.csvDocument(issueCsvLines(t, shown, members)), issueCsvFileName())}
        >
          {t('issues.exportCsv')}
        </Button>
        {!can(role, 'inspectIssues') && <p className="vd-muted">{t('issues.viewOnly')}</p>}
      </header>
      <ul className="vd-issue-kpis">
        {kpis.map((kpi) => (
          <li key={kpi.key}>
            <strong>{kpi.n}</strong>
            <span>{t(kpi.key)}</span>
          </li>
        ))}
      </ul>
      <div className="vd-issue-filters">
        <Select
          label={t('issues.filter.status')}
          value={filter.status}
          options={[
            { value: 'all', label: `${t('issues.filter.status')}: ${t('issues.filter.all')}` },
            ...ISSUE_STATUSES.map((s) => ({ value: s, label: t(STATUS_LABEL[s]) })),
          ]}
          onChange={(status) => setFilter({ ...filter, status })}
        />
        <Select
          label={t('issues.filter.assignee')}
          value={filter.assignee}
          options={[
            { value: 'all', label: `${t('issues.filter.assignee')}: ${t('issues.filter.all')}` },
            { value: 'unassigned', label: t('issues.filter.unassigned') },
            ...active.map((m) => ({ value: m.id, label: m.name })),
          ]}
          onChange={(assignee) => setFilter({ ...filter, assignee })}
        />
        <Select
          label={t('issues.filter.priority')}
          value={filter.priority}
          options={[
            { value: 'all', label: `${t('issues.filter.priority')}: ${t('issues.filter.all')}` },
            ...ISSUE_PRIORITIES.map((p) => ({ value: p, label: t(PRIORITY_LABEL[p]) })),
          ]}
          onChange={(priority) => setFilter({ ...filter, priority })}
        />
        <label className="vd-check">
          <input type="checkbox" checked={filter.hasDue} onChange={(e) => setFilter({ ...filter, hasDue: e.target.checked })} />
          {t('issues.filter.hasDue')}
        </label>
        <label className="vd-check">
          <input type="checkbox" checked={filter.overdue} onChange={(e) => setFilter({ ...filter, overdue: e.target.checked })} />
          {t('issues.filter.overdue')}
        </label>
        <input
          type="search"
          className="vd-issue-search"
          aria-label={t('issues.filter.search')}
          placeholder={t('issues.filter.search')}
          value={filter.search}
          onChange={(e) => setFilter({ ...filter, search: e.target.value })}
        />
        {filterActive(filter) && (
          <Button variant="quiet" onClick={() => setFilter(NO_FILTER)}>
            {t('issues.filter.clear')}
          </Button>
        )}
      </div>
      {filterActive(filter) && issues && <p className="vd-muted">{t('issues.shown', { total: issues.length, shown: shown.length })}</p>}
      {loadError && (
        <p role="alert" className="vd-issues-error">
          {loadError}{' '}
          <Button variant="link" onClick={reload}>
            {t('issues.retry')}
          </Button>
        </p>
      )}
      {issues === null && !loadError && <p className="vd-muted">{t('issues.loading')}</p>}
      {issues && (
        <Table
          caption={t('issues.title')}
          columns={columns}
          rows={shown}
          rowKey={(row) => row.id}
          empty={issues.length === 0 ? t('issues.emptyProject') : t('issues.noMatch')}
        />
      )}
    </section>
  );
}
