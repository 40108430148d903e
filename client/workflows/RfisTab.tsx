// The project's "정보요청" tab: filters, a sortable table of the RFIs, CSV export, "새 RFI" and the
// drawer of the chosen RFI.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Download, Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useEngine } from '../core/engine/useEngine';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { Select } from '../core/ui/Select';
import { Table, type Column } from '../core/ui/Table';
import { loadMentionCandidates } from '../notify/mentionCandidates';
import type { MentionCandidate } from '../notify/mentions';
import { saveCsv } from './issueCsv';
import { localDate, type IssueRow } from './issueModel';
import { listIssues } from './issueService';
import { memberName } from './memberName';
import { NewRfiDialog, type SheetChoice } from './NewRfiDialog';
import { rfiCsvFileName, rfiCsvLines } from './rfiCsv';
import { RfiChip } from './RfiChip';
import { RfiDrawer } from './RfiDrawer';
import {
  filterRfis,
  NO_RFI_FILTER,
  normalRfiPriority,
  normalRfiStatus,
  RFI_PRIORITIES,
  RFI_PRIORITY_LABEL,
  RFI_STATUS_LABEL,
  RFI_STATUSES,
  rfiFilterActive,
  shownDate,
  sortRfis,
  type RfiFilter,
  type RfiRow,
  type RfiSort,
  type RfiSortKey,
} from './rfiModel';
import { listRfis } from './rfiService';
import './workflows.css';

export interface RfisTabProps {
  client: SupabaseClient;
  projectId: string;
  role: Role;
  userId: string;
  members: readonly MemberSummary[];
  sheets: readonly SheetChoice[];
  /** An RFI to open once the list is read (from a notification or a search). */
  focusId?: string | null;
  onOpenSheet?(sheetId: string): void;
  onOpenIssue?(issueId: string): void;
}

export function RfisTab({ client, projectId, role, userId, members, sheets, focusId = null, onOpenSheet, onOpenIssue }: RfisTabProps) {
  const t = useT();
  const { engine } = useEngine();
  const [rfis, setRfis] = useState<RfiRow[] | null>(null);
  const [issues, setIssues] = useState<IssueRow[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [filter, setFilter] = useState<RfiFilter>(NO_RFI_FILTER);
  const [sort, setSort] = useState<RfiSort>({ key: 'number', ascending: true });
  const [selected, setSelected] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const [candidates, setCandidates] = useState<MentionCandidate[]>([]);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);

  useEffect(() => {
    let wanted = true;
    setLoadError(null);
    listRfis(client, projectId).then(
      (rows) => wanted && setRfis(rows),
      (failure: Error) => wanted && setLoadError(failure.message || t('rfis.loadFailed')),
    );
    // The bridge checks against a fresh item list; a failure only keeps its button off.
    setIssues(null);
    listIssues(client, projectId).then(
      (rows) => wanted && setIssues(rows),
      () => undefined,
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId, attempt, t]);

  useEffect(() => {
    let wanted = true;
    loadMentionCandidates(client, projectId).then(
      (list) => wanted && setCandidates(list),
      () => undefined,
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId]);

  useEffect(() => {
    if (focusId && rfis?.some((rfi) => rfi.id === focusId)) setSelected(focusId);
  }, [focusId, rfis]);

  const today = localDate();
  const shown = useMemo(() => sortRfis(filterRfis(rfis ?? [], filter, userId, today), sort), [rfis, filter, sort, userId, today]);
  const active = members.filter((m) => m.status === 'active');
  const current = rfis?.find((rfi) => rfi.id === selected) ?? null;
  const filtered = rfiFilterActive(filter);

  const sortHead = (key: RfiSortKey, label: string) => (
    <button
      type="button"
      className="vd-sort-head"
      aria-sort={sort.key === key ? (sort.ascending ? 'ascending' : 'descending') : 'none'}
      onClick={() => setSort(sort.key === key ? { key, ascending: !sort.ascending } : { key, ascending: true })}
    >
      {label}
      {sort.key === key ? (sort.ascending ? ' ▲' : ' ▼') : ''}
    </button>
  );
  const columns: Column<RfiRow>[] = [
    {
      key: 'number',
      head: sortHead('number', t('rfis.col.number')),
      cell: (row) => (
        <button type="button" className="vd-rfi-number" data-status={normalRfiStatus(row.status)} onClick={() => setSelected(row.id)}>
          #{row.number}
        </button>
      ),
    },
    {
      key: 'subject',
      head: t('rfis.col.subject'),
      cell: (row) => (
        <button type="button" className="vd-link-button" onClick={() => setSelected(row.id)}>
          {row.subject}
        </button>
      ),
    },
    { key: 'status', head: sortHead('status', t('rfis.col.status')), cell: (row) => <RfiChip status={row.status} /> },
    {
      key: 'priority',
      head: sortHead('priority', t('rfis.col.priority')),
      cell: (row) => (
        <span className="vd-rfi-priority" data-priority={normalRfiPriority(row.priority)}>
          {t(RFI_PRIORITY_LABEL[normalRfiPriority(row.priority)])}
        </span>
      ),
    },
    { key: 'ball', head: t('rfis.col.ball'), cell: (row) => memberName(members, row.ball_in_court) || t('rfis.unassigned') },
    { key: 'discipline', head: t('rfis.col.discipline'), cell: (row) => row.discipline || '—' },
    { key: 'due', head: sortHead('due', t('rfis.col.due')), cell: (row) => shownDate(row.due_date) },
    { key: 'created', head: sortHead('created', t('rfis.col.created')), cell: (row) => shownDate(row.created_at) },
  ];

  return (
    <section className="vd-issues vd-rfis" aria-label={t('rfis.title')}>
      <header className="vd-issues-head">
        <h2>
          {t('rfis.title')}{' '}
          <span className="vd-muted">
            {filtered && rfis ? t('rfis.shown', { shown: shown.length, total: rfis.length }) : t('rfis.count', { n: rfis?.length ?? 0 })}
          </span>
        </h2>
        <div className="vd-issue-filters">
          {can(role, 'answerRfis') && (
            <Button variant="primary" icon={Plus} onClick={() => setCreating(true)}>
              {t('rfis.new')}
            </Button>
          )}
          <Button
            icon={Download}
            disabled={!engine || shown.length === 0}
            title={shown.length === 0 ? t('issues.nothingToExport') : undefined}
            onClick={() => engine && saveCsv(engine.measure.csvDocument(rfiCsvLines(t, shown, members)), rfiCsvFileName())}
          >
            {t('rfis.exportCsv')}
          </Button>
        </div>
      </header>
      <div className="vd-issue-filters">
        <input
          type="search"
          className="vd-issue-search"
          aria-label={t('rfis.filter.search')}
          placeholder={t('rfis.filter.search')}
          value={filter.search}
          onChange={(e) => setFilter({ ...filter, search: e.target.value })}
        />
        <Select
          label={t('rfis.filter.status')}
          value={filter.status}
          options={[
            { value: 'all', label: `${t('rfis.filter.status')}: ${t('rfis.filter.all')}` },
            ...RFI_STATUSES.map((s) => ({ value: s, label: t(RFI_STATUS_LABEL[s]) })),
          ]}
          onChange={(status) => setFilter({ ...filter, status })}
        />
        <Select
          label={t('rfis.filter.priority')}
          value={filter.priority}
          options={[
            { value: 'all', label: `${t('rfis.filter.priority')}: ${t('rfis.filter.all')}` },
            ...RFI_PRIORITIES.map((p) => ({ value: p, label: t(RFI_PRIORITY_LABEL[p]) })),
          ]}
          onChange={(priority) => setFilter({ ...filter, priority })}
        />
        <Select
          label={t('rfis.filter.ball')}
          value={filter.ball}
          options={[
            { value: 'all', label: `${t('rfis.filter.ball')}: ${t('rfis.filter.all')}` },
            { value: 'mine', label: t('rfis.filter.mine') },
            { value: 'unassigned', label: t('rfis.unassigned') },
            ...active.map((m) => ({ value: m.id, label: m.name || m.id.slice(0, 8) })),
          ]}
          onChange={(ball) => setFilter({ ...filter, ball })}
        />
        <label className="vd-check">
          <input type="checkbox" checked={filter.overdue} onChange={(e) => setFilter({ ...filter, overdue: e.target.checked })} />
          {t('rfis.filter.overdue')}
        </label>
        {filtered && (
          <Button variant="quiet" onClick={() => setFilter(NO_RFI_FILTER)}>
            {t('rfis.filter.clear')}
          </Button>
        )}
      </div>
      {note && <p role="status">{note}</p>}
      {loadError && (
        <p role="alert" className="vd-issues-error">
          {loadError}{' '}
          <Button variant="link" onClick={reload}>
            {t('issues.retry')}
          </Button>
        </p>
      )}
      {rfis === null && !loadError && <p className="vd-muted">{t('rfis.loading')}</p>}
      {rfis && (
        <Table
          caption={t('rfis.title')}
          columns={columns}
          rows={shown}
          rowKey={(row) => row.id}
          empty={rfis.length === 0 ? t('rfis.empty') : t('rfis.noMatch')}
        />
      )}
      {current && (
        <RfiDrawer
          key={current.id}
          client={client}
          rfi={current}
          role={role}
          userId={userId}
          members={members}
          candidates={candidates}
          sheets={sheets}
          issues={issues}
          onClose={() => setSelected(null)}
          onChanged={reload}
          onOpenSheet={onOpenSheet}
          onOpenIssue={onOpenIssue}
        />
      )}
      {creating && (
        <NewRfiDialog
          client={client}
          projectId={projectId}
          sheets={sheets}
          onClose={() => setCreating(false)}
          onCreated={(rfi, attachNote) => {
            setCreating(false);
            setNote(attachNote);
            reload();
            setSelected(rfi.id);
          }}
        />
      )}
    </section>
  );
}
