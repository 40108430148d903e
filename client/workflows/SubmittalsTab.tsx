// The project's "제출물" tab: filters, a sortable table of the submittals, CSV, the create dialog,
// and the detail of one submittal.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Download, Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useEngine } from '../core/engine/useEngine';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { Dialog } from '../core/ui/Dialog';
import { Table, type Column } from '../core/ui/Table';
import { loadMentionCandidates } from '../notify/mentionCandidates';
import type { MentionCandidate } from '../notify/mentions';
import { saveCsv } from './issueCsv';
import { localDate } from './issueModel';
import { memberName } from './memberName';
import { Chip, SubmittalDetail } from './SubmittalDetail';
import { submittalCsvFileName, submittalCsvLines } from './submittalCsv';
import {
  filterSubmittals,
  NO_SUBMITTAL_FILTER,
  normalSubmittalStatus,
  normalType,
  sortSubmittals,
  STATUS_KEY,
  SUBMITTAL_STATUSES,
  SUBMITTAL_TYPES,
  TYPE_KEY,
  type SubmittalFilter,
  type SubmittalRow,
  type SubmittalSortKey,
} from './submittalModel';
import { createSubmittal, listSubmittals } from './submittalService';
import './workflows.css';

export interface SheetChoice {
  id: string;
  label: string;
}

export interface SubmittalsTabProps {
  client: SupabaseClient;
  projectId: string;
  projectName: string;
  role: Role;
  userId: string;
  members: readonly MemberSummary[];
  sheets: readonly SheetChoice[];
  onOpenSheet?(sheetId: string): void;
}

export function SubmittalsTab({ client, projectId, projectName, role, userId, members, sheets, onOpenSheet }: SubmittalsTabProps) {
  const t = useT();
  const { engine } = useEngine();
  const [rows, setRows] = useState<SubmittalRow[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [filter, setFilter] = useState<SubmittalFilter>(NO_SUBMITTAL_FILTER);
  const [sort, setSort] = useState<{ key: SubmittalSortKey; ascending: boolean }>({ key: 'number', ascending: true });
  const [selected, setSelected] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [candidates, setCandidates] = useState<MentionCandidate[]>([]);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);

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
    let wanted = true;
    setLoadError(null);
    listSubmittals(client, projectId).then(
      (list) => wanted && setRows(list),
      (failure: Error) => wanted && setLoadError(failure.message || t('submittals.loadFailed')),
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId, attempt, t]);

  const today = localDate();
  const shown = useMemo(() => sortSubmittals(filterSubmittals(rows ?? [], filter, today), sort.key, sort.ascending), [rows, filter, sort, today]);
  const current = rows?.find((row) => row.id === selected) ?? null;
  const filtering = JSON.stringify(filter) !== JSON.stringify(NO_SUBMITTAL_FILTER);

  if (current) {
    return (
      <SubmittalDetail
        client={client}
        item={current}
        projectName={projectName}
        role={role}
        userId={userId}
        members={members}
        candidates={candidates}
        sheets={sheets}
        onBack={() => setSelected(null)}
        onChanged={reload}
        onOpenSheet={onOpenSheet}
      />
    );
  }

  const sortHead = (key: SubmittalSortKey, label: string) => (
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
  const columns: Column<SubmittalRow>[] = [
    {
      key: 'number',
      head: sortHead('number', t('submittals.col.number')),
      cell: (row) => (
        <button type="button" className="vd-sub-chip" data-value={normalSubmittalStatus(row.status)} onClick={() => setSelected(row.id)}>
          #{row.number}
        </button>
      ),
    },
    {
      key: 'title',
      head: t('submittals.col.title'),
      cell: (row) => (
        <button type="button" className="vd-link-button" onClick={() => setSelected(row.id)}>
          {row.title}
        </button>
      ),
    },
    {
      key: 'type',
      head: t('submittals.col.type'),
      cell: (row) => <span className="vd-badge vd-badge-neutral">{t(TYPE_KEY[normalType(row.submittal_type)])}</span>,
    },
    {
      key: 'status',
      head: sortHead('status', t('submittals.col.status')),
      cell: (row) => <Chip value={normalSubmittalStatus(row.status)} label={t(STATUS_KEY[normalSubmittalStatus(row.status)])} />,
    },
    { key: 'ball', head: t('submittals.col.ball'), cell: (row) => memberName(members, row.ball_in_court) || t('submittals.filter.unassigned') },
    { key: 'section', head: t('submittals.col.section'), cell: (row) => row.spec_section || '—' },
    { key: 'revision', head: t('submittals.col.revision'), cell: (row) => (row.revision > 0 ? `Rev.${row.revision}` : '—') },
    { key: 'due', head: sortHead('due', t('submittals.col.due')), cell: (row) => row.due_date ?? '' },
    { key: 'created', head: sortHead('created', t('submittals.col.created')), cell: (row) => row.created_at.slice(0, 10) },
  ];

  return (
    <section className="vd-issues" aria-label={t('submittals.title')}>
      <header className="vd-issues-head vd-row">
        <h2>
          {t('submittals.title')}{' '}
          <span className="vd-muted">
            {filtering && rows ? t('submittals.shown', { shown: shown.length, total: rows.length }) : t('submittals.count', { n: rows?.length ?? 0 })}
          </span>
        </h2>
        {can(role, 'collaborateSubmittals') && (
          <Button variant="primary" icon={Plus} onClick={() => setCreating(true)}>
            {t('submittals.new')}
          </Button>
        )}
        <Button
          icon={Download}
          disabled={!engine || shown.length === 0}
          onClick={() => engine && saveCsv(engine.measure.csvDocument(submittalCsvLines(t, shown, members)), submittalCsvFileName())}
        >
          {t('submittals.exportCsv')}
        </Button>
      </header>
      <div className="vd-issue-filters">
        <input
          type="search"
          className="vd-issue-search"
          aria-label={t('submittals.filter.search')}
          placeholder={t('submittals.filter.search')}
          value={filter.search}
          onChange={(e) => setFilter({ ...filter, search: e.target.value })}
        />
        <select aria-label={t('submittals.col.status')} value={filter.status} onChange={(e) => setFilter({ ...filter, status: e.target.value })}>
          <option value="all">
            {t('submittals.col.status')}: {t('submittals.filter.all')}
          </option>
          {SUBMITTAL_STATUSES.map((s) => (
            <option key={s} value={s}>
              {t(STATUS_KEY[s])}
            </option>
          ))}
        </select>
        <select aria-label={t('submittals.col.type')} value={filter.type} onChange={(e) => setFilter({ ...filter, type: e.target.value })}>
          <option value="all">
            {t('submittals.col.type')}: {t('submittals.filter.all')}
          </option>
          {SUBMITTAL_TYPES.map((s) => (
            <option key={s} value={s}>
              {t(TYPE_KEY[s])}
            </option>
          ))}
        </select>
        <select aria-label={t('submittals.col.ball')} value={filter.ball} onChange={(e) => setFilter({ ...filter, ball: e.target.value })}>
          <option value="all">
            {t('submittals.col.ball')}: {t('submittals.filter.all')}
          </option>
          <option value={userId}>{memberName(members, userId)}</option>
          <option value="none">{t('submittals.filter.unassigned')}</option>
          {members
            .filter((m) => m.status === 'active' && m.id !== userId)
            .map((m) => (
              <option key={m.id} value={m.id}>
                {m.name}
              </option>
            ))}
        </select>
        <label className="vd-check">
          <input type="checkbox" checked={filter.overdue} onChange={(e) => setFilter({ ...filter, overdue: e.target.checked })} />
          {t('submittals.filter.overdue')}
        </label>
        {filtering && (
          <Button variant="quiet" onClick={() => setFilter(NO_SUBMITTAL_FILTER)}>
            {t('submittals.filter.clear')}
          </Button>
        )}
      </div>
      {loadError && (
        <p role="alert" className="vd-issues-error">
          {loadError}
        </p>
      )}
      {rows === null && !loadError && <p className="vd-muted">{t('submittals.loading')}</p>}
      {rows && (
        <Table
          caption={t('submittals.title')}
          columns={columns}
          rows={shown}
          rowKey={(row) => row.id}
          empty={rows.length === 0 ? t('submittals.empty') : t('submittals.noMatch')}
        />
      )}
      {creating && (
        <CreateSubmittal
          client={client}
          projectId={projectId}
          sheets={sheets}
          onClose={() => setCreating(false)}
          onCreated={(row) => {
            setCreating(false);
            reload();
            setSelected(row.id);
          }}
        />
      )}
    </section>
  );
}

function CreateSubmittal(props: {
  client: SupabaseClient;
  projectId: string;
  sheets: readonly SheetChoice[];
  onClose(): void;
  onCreated(row: SubmittalRow): void;
}) {
  const { client, projectId, sheets, onClose, onCreated } = props;
  const t = useT();
  const [title, setTitle] = useState('');
  const [type, setType] = useState<string>('other');
  const [section, setSection] = useState('');
  const [discipline, setDiscipline] = useState('');
  const [due, setDue] = useState('');
  const [sheet, setSheet] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    if (!title.trim()) {
      setError(t('submittals.titleRequired'));
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const row = await createSubmittal(client, projectId, {
        title: title.trim(),
        type,
        specSection: section.trim() || null,
        discipline: discipline.trim() || null,
        due: due || null,
        sheetId: sheet || null,
      });
      onCreated(row);
    } catch (failure) {
      setError((failure as Error).message);
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog title={t('submittals.newTitle')} onClose={onClose} closeOnOutsideClick={false}>
      <form
        className="vd-form"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <label>
          {t('submittals.field.title')}
          <input value={title} placeholder={t('submittals.field.titlePlaceholder')} onChange={(e) => setTitle(e.target.value)} />
        </label>
        <label>
          {t('submittals.field.type')}
          <select value={type} onChange={(e) => setType(e.target.value)}>
            {SUBMITTAL_TYPES.map((s) => (
              <option key={s} value={s}>
                {t(TYPE_KEY[s])}
              </option>
            ))}
          </select>
        </label>
        <label>
          {t('submittals.field.section')}
          <input value={section} placeholder={t('submittals.field.sectionPlaceholder')} onChange={(e) => setSection(e.target.value)} />
        </label>
        <label>
          {t('submittals.field.discipline')}
          <input value={discipline} onChange={(e) => setDiscipline(e.target.value)} />
        </label>
        <label>
          {t('submittals.field.due')}
          <input type="date" value={due} onChange={(e) => setDue(e.target.value)} />
        </label>
        <label>
          {t('submittals.field.sheet')}
          <select value={sheet} onChange={(e) => setSheet(e.target.value)}>
            <option value="">{t('submittals.field.noSheet')}</option>
            {sheets.map((s) => (
              <option key={s.id} value={s.id}>
                {s.label}
              </option>
            ))}
          </select>
        </label>
        <p className="vd-muted">{t('submittals.createNote')}</p>
        {error && (
          <p role="alert" className="vd-issues-error">
            {error}
          </p>
        )}
        <div className="vd-row">
          <Button type="submit" variant="primary" disabled={busy}>
            {t('submittals.submit')}
          </Button>
          <Button type="button" onClick={onClose}>
            {t('submittals.cancel')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
