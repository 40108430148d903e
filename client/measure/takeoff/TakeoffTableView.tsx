// The take-off table: scope, mode, dock, filters, sorting, subject groups with subtotals, inline
// edits, review actions, the totals footer and the CSV download.
import { Fragment, useMemo, useState } from 'react';
import type { ReviewStatusRow } from '../../core/engine/annotations';
import type { MeasureEngine, TakeoffRow, TakeoffSubtotal, TakeoffTable } from '../../core/engine/measure';
import { ANNOTATION_STATUSES, type ReviewStatus } from '../../editor/annotations/annotation';
import type { MeasureState } from '../useMeasure';
import { editTargets, nextReview, toggledReview } from './takeoffEdits';
import type { MarkupListActions } from '../../sync/useMarkupSync';
import { TakeoffFilterBar } from './TakeoffFilterBar';
import { TakeoffRowView, type EditableColumn, type RowActions } from './TakeoffRowView';
import { NO_FILTERS, filterRows, type TableFilters } from './tableFilters';
import { DEFAULT_SORT, nextSort, sortRows, type SortColumn, type SortState } from './tableSort';
import { koreanText as k } from '../../core/i18n/i18n';
import { reviewStatusKey } from '../../editor/annotations/reviewText';
import type { TextKey } from '../../core/i18n/ko';
import { ChevronDown, ChevronRight } from 'lucide-react';

export type TakeoffScope = 'sheet' | 'all';

interface Props {
  measure: MeasureState;
  engine: MeasureEngine;
  /** The table of the chosen scope (built by the editor from the scope's annotations). */
  table: TakeoffTable;
  scope: TakeoffScope;
  onScope(scope: TakeoffScope): void;
  selection: ReadonlySet<string>;
  reviewLooks: ReadonlyMap<string, ReviewStatusRow>;
  serverStored: boolean;
  me: string | null;
  authorName(id: string): string;
  onRowClick(row: TakeoffRow): void;
  onCsv(shown: readonly TakeoffRow[], grouped: boolean): void;
  onClose(): void;
  markupActions?: MarkupListActions | null;
}

const HEADERS: readonly { label: TextKey | '#'; sort: SortColumn | null; takeoff?: boolean }[] = [
  { label: '#', sort: 'index' },
  { label: 'col.subject', sort: 'subject' },
  { label: 'col.kind', sort: 'kind' },
  { label: 'col.layer', sort: 'layer' },
  { label: 'col.page', sort: 'page' },
  { label: 'col.content', sort: 'content' },
  { label: 'col.measure', sort: 'measure', takeoff: true },
  { label: 'col.unit', sort: 'unit', takeoff: true },
  { label: 'col.unitPrice', sort: null, takeoff: true },
  { label: 'col.amount', sort: 'amount', takeoff: true },
  { label: 'col.source', sort: 'source' },
  { label: 'col.status', sort: 'status' },
  { label: 'col.review', sort: 'review' },
  { label: 'col.colour', sort: null },
];

const headerText = (label: TextKey | '#') => (label === '#' ? label : k(label));

function subtotalText(engine: MeasureEngine, s: TakeoffSubtotal, areaUnit: string): string {
  if (s.area !== 0) return `${engine.formatQuantity(s.area, false)} ${areaUnit}`;
  if (s.length !== 0) return `${engine.formatQuantity(s.length, false)} m`;
  if (s.count !== 0) return k('unit.count', { n: engine.formatQuantity(s.count, true) });
  return '—';
}

export function TakeoffTableView(props: Props) {
  const { measure, engine, table, selection, reviewLooks, serverStored } = props;
  const [filters, setFilters] = useState<TableFilters>(NO_FILTERS);
  const [sort, setSort] = useState<SortState>(DEFAULT_SORT);
  const [grouped, setGrouped] = useState(true);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [editing, setEditing] = useState<{ id: string; column: EditableColumn } | null>(null);
  const takeoffMode = measure.mode === 'takeoff';
  const areaUnit = measure.areaUnit === 'pyeong' ? k('unit.pyeong') : '㎡';

  const shown = useMemo(() => sortRows(filterRows(table.rows, filters, props.me), sort), [table, filters, sort, props.me]);
  const summary = useMemo(() => table.summary(shown), [table, shown]);
  const edits = measure.edits;

  const markupActions = props.markupActions ?? null;
  // Review changes go through the server side when the sheet is stored there.
  const review = (ids: readonly string[], status: ReviewStatus) => (markupActions ? markupActions.setReview(ids, status) : edits.setReview(ids, status));
  const publishing = markupActions?.canPublish ? markupActions.publish : null;
  const actions: RowActions = {
    select: props.onRowClick,
    startEdit: (row, column) => setEditing({ id: row.id, column }),
    cancelEdit: () => setEditing(null),
    commitEdit: (row, column, text) => {
      setEditing(null);
      const targets = editTargets(row.id, selection);
      if (column === 'content') edits.rename(row.id, text);
      else if (column === 'subject') edits.setSubject(targets, text);
      else if (column === 'layer') edits.setLayer(targets, text);
      else edits.setUnitPrice(targets, text);
    },
    cycleStatus: (row) => edits.cycleStatus(row.id),
    cycleReview: (row) => review(editTargets(row.id, selection), nextReview(row.reviewStatus as ReviewStatus)),
    toggleReview: (row) => review(editTargets(row.id, selection), toggledReview(row.reviewStatus as ReviewStatus)),
    setReview: (row, status) => review(editTargets(row.id, selection), status),
    publish: publishing ? (row, flag) => publishing(editTargets(row.id, selection), flag) : null,
    deleteTitle: (row) => {
      if (!markupActions?.remove) return null;
      if (!row.author || row.author === markupActions.me) return k('takeoff.deleteOwn');
      return markupActions.isOwner ? k('takeoff.deleteAsOwner') : null;
    },
    remove: (row) => markupActions?.remove?.([row.id]),
    setColour: (row, colour) => edits.setColour(editTargets(row.id, selection), colour),
  };

  const targets = () => (selection.size > 0 ? [...selection] : shown.map((r) => r.id));
  const bulk = (status: ReviewStatus) => review(targets(), status);
  const reviewCounts = [...reviewLooks.values()]
    .filter((look) => look.value !== 'none')
    .map((look) => ({ look, count: shown.filter((r) => r.reviewStatus === look.value).length }))
    .filter((entry) => entry.count > 0);
  const visibleHeaders = HEADERS.filter((h) => takeoffMode || !h.takeoff);
  const columns = visibleHeaders.length + (serverStored ? 2 : 0);
  const suffix = selection.size > 0 ? ` (${selection.size})` : '';

  const rowView = (row: TakeoffRow) => (
    <TakeoffRowView
      key={row.id}
      row={row}
      engine={engine}
      takeoff={takeoffMode}
      serverStored={serverStored}
      selected={selection.has(row.id)}
      editing={editing?.id === row.id ? editing.column : null}
      reviewLooks={reviewLooks}
      authorName={props.authorName}
      actions={actions}
    />
  );

  return (
    <section className={`vd-takeoff vd-takeoff-${measure.dock}`} aria-label={k('takeoff.title')}>
      <header className="vd-takeoff-head">
        <strong>{k(measure.dock === 'right' ? 'takeoff.titleReview' : 'takeoff.title')}</strong>
        <span data-testid="takeoff-count">{k('takeoff.shown', { shown: shown.length, total: table.rows.length })}</span>
        <span className="vd-segment" role="group" aria-label={k('takeoff.scope')}>
          <button type="button" aria-pressed={props.scope === 'sheet'} onClick={() => props.onScope('sheet')}>
            {k('takeoff.scopeSheet')}
          </button>
          <button type="button" aria-pressed={props.scope === 'all'} onClick={() => props.onScope('all')}>
            {k('takeoff.scopeAll')}
          </button>
        </span>
        {measure.dock === 'bottom' && (
          <span className="vd-segment" role="group" aria-label={k('takeoff.mode')}>
            <button type="button" aria-pressed={!takeoffMode} title={k('takeoff.modeReviewTip')} onClick={() => measure.setMode('review')}>
              {k('takeoff.modeReview')}
            </button>
            <button type="button" aria-pressed={takeoffMode} title={k('takeoff.modeTakeoffTip')} onClick={() => measure.setMode('takeoff')}>
              {k('takeoff.modeTakeoff')}
            </button>
          </span>
        )}
        <span className="vd-segment" role="group" aria-label={k('takeoff.dock')}>
          <button type="button" aria-pressed={measure.dock === 'bottom'} title={k('takeoff.dockBottomTip')} onClick={() => measure.setDock('bottom')}>
            {k('takeoff.dockBottom')}
          </button>
          <button type="button" aria-pressed={measure.dock === 'right'} title={k('takeoff.dockRightTip')} onClick={() => measure.setDock('right')}>
            {k('takeoff.dockRight')}
          </button>
        </span>
        <span className="vd-segment" role="group" aria-label={k('takeoff.areaUnit')}>
          <button type="button" aria-pressed={measure.areaUnit === 'sqm'} onClick={() => measure.setAreaUnit('sqm')}>
            ㎡
          </button>
          <button type="button" aria-pressed={measure.areaUnit === 'pyeong'} onClick={() => measure.setAreaUnit('pyeong')}>
            {k('unit.pyeong')}
          </button>
        </span>
        <button type="button" className="vd-button" aria-pressed={grouped} title={k('takeoff.groupTip')} onClick={() => setGrouped((g) => !g)}>
          {k(grouped ? 'takeoff.listView' : 'takeoff.groupView')}
        </button>
        {grouped && summary.groups.length > 0 && (
          <button
            type="button"
            className="vd-chip"
            onClick={() => setCollapsed(collapsed.size > 0 ? new Set() : new Set(summary.groups.map((g) => g.subject)))}
          >
            {k('takeoff.groups', { n: summary.groups.length, action: k(collapsed.size > 0 ? 'takeoff.expandAll' : 'takeoff.collapseAll') })}
          </button>
        )}
        <button type="button" className="vd-button" disabled={shown.length === 0} onClick={() => props.onCsv(shown, grouped)}>
          {k('takeoff.csv')}
        </button>
        <button type="button" className="vd-icon" aria-label={k('takeoff.close')} onClick={props.onClose}>
          ×
        </button>
      </header>
      <TakeoffFilterBar
        filters={filters}
        scopeRows={table.rows}
        statusLabels={ANNOTATION_STATUSES.map((value) => ({ value, label: k(`status.${value}`) }))}
        reviewLabels={[...reviewLooks.values()].map((look) => ({ value: look.value, label: k(reviewStatusKey(look.value)) }))}
        serverStored={serverStored}
        authorName={props.authorName}
        onChange={setFilters}
      />
      <div className="vd-takeoff-review">
        {reviewCounts.length === 0 ? (
          <span>{k('takeoff.reviewNone')}</span>
        ) : (
          reviewCounts.map(({ look, count }) => (
            <span key={look.value} className="vd-pill" style={{ color: look.color ?? undefined }}>
              {k(reviewStatusKey(look.value))} {count}
            </span>
          ))
        )}
        <button type="button" className="vd-button" onClick={() => bulk('approved')}>
          {k('takeoff.approveSelected', { suffix })}
        </button>
        <button type="button" className="vd-button" onClick={() => bulk('rejected')}>
          {k('takeoff.rejectSelected', { suffix })}
        </button>
        {publishing && (
          <>
            <button type="button" className="vd-button" onClick={() => publishing(targets(), true)}>
              {k('takeoff.publishSelected', { suffix })}
            </button>
            <button type="button" className="vd-button" onClick={() => publishing(targets(), false)}>
              {k('takeoff.unpublishSelected', { suffix })}
            </button>
          </>
        )}
      </div>
      <div className="vd-takeoff-scroll">
        {table.rows.length === 0 ? (
          <p className="vd-takeoff-empty">{k('takeoff.emptyScope')}</p>
        ) : shown.length === 0 ? (
          <p className="vd-takeoff-empty">{k('takeoff.emptyFiltered')}</p>
        ) : (
          <table className="vd-takeoff-table">
            <thead>
              <tr>
                {visibleHeaders.map((h) => (
                  <th key={h.label} aria-sort={sort.column === h.sort ? (sort.direction === 1 ? 'ascending' : 'descending') : undefined}>
                    {h.sort ? (
                      <button type="button" onClick={() => setSort(nextSort(sort, h.sort!))}>
                        {headerText(h.label)}
                      </button>
                    ) : (
                      headerText(h.label)
                    )}
                  </th>
                ))}
                {serverStored && (
                  <>
                    <th>{k('col.author')}</th>
                    <th>{k('col.visibility')}</th>
                  </>
                )}
              </tr>
            </thead>
            <tbody>
              {grouped
                ? summary.groups.map((group) => {
                    const closed = collapsed.has(group.subject);
                    const s = group.subtotal;
                    return (
                      <Fragment key={group.subject}>
                        <tr className="vd-takeoff-group">
                          <td colSpan={columns}>
                            <button
                              type="button"
                              aria-label={group.subject}
                              aria-expanded={!closed}
                              onClick={() => {
                                const next = new Set(collapsed);
                                if (closed) next.delete(group.subject);
                                else next.add(group.subject);
                                setCollapsed(next);
                              }}
                            >
                              {closed ? <ChevronRight size={14} aria-hidden="true" /> : <ChevronDown size={14} aria-hidden="true" />}
                            </button>{' '}
                            <strong>{group.subject}</strong> ({group.rows.length})
                            {s.area !== 0 && (
                              <span className="vd-chip">
                                {engine.formatQuantity(s.area, false)} {areaUnit}
                              </span>
                            )}
                            {s.length !== 0 && <span className="vd-chip">{engine.formatQuantity(s.length, false)} m</span>}
                            {s.count !== 0 && <span className="vd-chip">{k('unit.count', { n: engine.formatQuantity(s.count, true) })}</span>}
                            {s.hasAmount && <span className="vd-chip">{engine.formatMoney(s.amount)}</span>}
                          </td>
                        </tr>
                        {!closed && group.rows.map((position) => rowView(shown[position]!))}
                        {!closed && (
                          <tr className="vd-takeoff-subtotal">
                            <td colSpan={columns}>
                              {k('takeoff.subtotal', { value: subtotalText(engine, s, areaUnit) })}
                              {s.hasAmount && ` · ${engine.formatMoney(s.amount)}`}
                            </td>
                          </tr>
                        )}
                      </Fragment>
                    );
                  })
                : shown.map(rowView)}
            </tbody>
          </table>
        )}
      </div>
      {takeoffMode && (
        <footer className="vd-takeoff-foot" data-testid="takeoff-totals">
          <span>{k('takeoff.totalArea', { value: engine.formatQuantity(summary.totals.area, false), unit: areaUnit })}</span>
          <span>{k('takeoff.totalLength', { value: engine.formatQuantity(summary.totals.length, false) })}</span>
          <span>{k('takeoff.totalCount', { value: engine.formatQuantity(summary.totals.count, true) })}</span>
          <span>{k('takeoff.totalAmount', { value: engine.formatMoney(summary.totals.hasAmount ? summary.totals.amount : null) })}</span>
        </footer>
      )}
    </section>
  );
}
