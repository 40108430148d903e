// The take-off table: scope, mode, dock, filters, sorting, subject groups with subtotals, inline
// edits, review actions, the totals footer and the CSV download.
import { Fragment, useMemo, useState } from 'react';
import type { ReviewStatusRow } from '../../core/engine/annotations';
import type { MeasureEngine, TakeoffRow, TakeoffSubtotal, TakeoffTable } from '../../core/engine/measure';
import { ANNOTATION_STATUSES, type AnnotationStatus, type ReviewStatus } from '../../editor/annotations/annotation';
import type { MeasureState } from '../useMeasure';
import { editTargets, nextReview, toggledReview } from './takeoffEdits';
import type { MarkupListActions } from '../../sync/useMarkupSync';
import { TakeoffFilterBar } from './TakeoffFilterBar';
import { TakeoffRowView, type EditableColumn, type RowActions } from './TakeoffRowView';
import { NO_FILTERS, filterRows, type TableFilters } from './tableFilters';
import { DEFAULT_SORT, nextSort, sortRows, type SortColumn, type SortState } from './tableSort';

export type TakeoffScope = 'sheet' | 'all';

export const EMPTY_SCOPE = '마크업이 없습니다. 측정·사각형·텍스트 도구로 도면에 마크업을 추가하세요.';
export const EMPTY_FILTERED = '필터 조건에 맞는 마크업이 없습니다.';
const STATUS_LABEL: Record<AnnotationStatus, string> = { active: '활성', pending: '검토중', accepted: '승인', edited: '수정됨', rejected: '반려' };
const STATUS_LABELS = ANNOTATION_STATUSES.map((value) => ({ value, label: STATUS_LABEL[value] }));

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

const HEADERS: readonly { label: string; sort: SortColumn | null; takeoff?: boolean }[] = [
  { label: '#', sort: 'index' },
  { label: '분류 항목', sort: 'subject' },
  { label: '종류', sort: 'kind' },
  { label: '레이어', sort: 'layer' },
  { label: '페이지', sort: 'page' },
  { label: '내용', sort: 'content' },
  { label: '측정값', sort: 'measure', takeoff: true },
  { label: '단위', sort: 'unit', takeoff: true },
  { label: '단가', sort: null, takeoff: true },
  { label: '금액', sort: 'amount', takeoff: true },
  { label: '분류(소스)', sort: 'source' },
  { label: '상태', sort: 'status' },
  { label: '검토', sort: 'review' },
  { label: '색', sort: null },
];

function subtotalText(engine: MeasureEngine, s: TakeoffSubtotal, areaUnit: string): string {
  if (s.area !== 0) return `${engine.formatQuantity(s.area, false)} ${areaUnit}`;
  if (s.length !== 0) return `${engine.formatQuantity(s.length, false)} m`;
  if (s.count !== 0) return `${engine.formatQuantity(s.count, true)} 개`;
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
  const areaUnit = measure.areaUnit === 'pyeong' ? '평' : '㎡';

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
      if (!row.author || row.author === markupActions.me) return '이 마크업 삭제';
      return markupActions.isOwner ? '오너 권한으로 삭제' : null;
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
    <section className={`vd-takeoff vd-takeoff-${measure.dock}`} aria-label="마크업 목록">
      <header className="vd-takeoff-head">
        <strong>{measure.dock === 'right' ? '마크업 목록 (검토)' : '마크업 목록'}</strong>
        <span data-testid="takeoff-count">
          {shown.length} / {table.rows.length}개 표시
        </span>
        <span className="vd-segment" role="group" aria-label="범위">
          <button type="button" aria-pressed={props.scope === 'sheet'} onClick={() => props.onScope('sheet')}>현재 시트</button>
          <button type="button" aria-pressed={props.scope === 'all'} onClick={() => props.onScope('all')}>전체</button>
        </span>
        {measure.dock === 'bottom' && (
          <span className="vd-segment" role="group" aria-label="표시 방식">
            <button type="button" aria-pressed={!takeoffMode} title="검토 — 측정·단가 열을 숨기고 마크업 검토에 집중" onClick={() => measure.setMode('review')}>검토</button>
            <button type="button" aria-pressed={takeoffMode} title="물량산출 — 측정값·단위·단가·금액과 합계를 함께 표시" onClick={() => measure.setMode('takeoff')}>물량산출</button>
          </span>
        )}
        <span className="vd-segment" role="group" aria-label="위치">
          <button type="button" aria-pressed={measure.dock === 'bottom'} title="하단에 넓게 — 적산 표 보기 좋음" onClick={() => measure.setDock('bottom')}>하단</button>
          <button type="button" aria-pressed={measure.dock === 'right'} title="오른쪽에 세로로 — 도면을 넓게 쓰며 검토" onClick={() => measure.setDock('right')}>오른쪽</button>
        </span>
        <span className="vd-segment" role="group" aria-label="면적 단위">
          <button type="button" aria-pressed={measure.areaUnit === 'sqm'} onClick={() => measure.setAreaUnit('sqm')}>㎡</button>
          <button type="button" aria-pressed={measure.areaUnit === 'pyeong'} onClick={() => measure.setAreaUnit('pyeong')}>평</button>
        </span>
        <button type="button" className="vd-button" aria-pressed={grouped} title="분류 항목별 그룹" onClick={() => setGrouped((g) => !g)}>
          {grouped ? '목록 보기' : '그룹 보기'}
        </button>
        {grouped && summary.groups.length > 0 && (
          <button
            type="button"
            className="vd-chip"
            onClick={() => setCollapsed(collapsed.size > 0 ? new Set() : new Set(summary.groups.map((g) => g.subject)))}
          >
            {summary.groups.length}개 분류 · {collapsed.size > 0 ? '모두 펼치기' : '모두 접기'}
          </button>
        )}
        <button type="button" className="vd-button" disabled={shown.length === 0} onClick={() => props.onCsv(shown, grouped)}>
          CSV 내보내기
        </button>
        <button type="button" className="vd-icon" aria-label="마크업 목록 닫기" onClick={props.onClose}>×</button>
      </header>
      <TakeoffFilterBar
        filters={filters}
        scopeRows={table.rows}
        statusLabels={STATUS_LABELS}
        reviewLabels={[...reviewLooks.values()]}
        serverStored={serverStored}
        authorName={props.authorName}
        onChange={setFilters}
      />
      <div className="vd-takeoff-review">
        {reviewCounts.length === 0
          ? <span>검토 대기</span>
          : reviewCounts.map(({ look, count }) => (
              <span key={look.value} className="vd-pill" style={{ color: look.color ?? undefined }}>
                {look.label} {count}
              </span>
            ))}
        <button type="button" className="vd-button" onClick={() => bulk('approved')}>선택 승인{suffix}</button>
        <button type="button" className="vd-button" onClick={() => bulk('rejected')}>선택 반려{suffix}</button>
        {publishing && (
          <>
            <button type="button" className="vd-button" onClick={() => publishing(targets(), true)}>선택 게시{suffix}</button>
            <button type="button" className="vd-button" onClick={() => publishing(targets(), false)}>선택 회수{suffix}</button>
          </>
        )}
      </div>
      <div className="vd-takeoff-scroll">
        {table.rows.length === 0 ? (
          <p className="vd-takeoff-empty">{EMPTY_SCOPE}</p>
        ) : shown.length === 0 ? (
          <p className="vd-takeoff-empty">{EMPTY_FILTERED}</p>
        ) : (
          <table className="vd-takeoff-table">
            <thead>
              <tr>
                {visibleHeaders.map((h) => (
                  <th key={h.label} aria-sort={sort.column === h.sort ? (sort.direction === 1 ? 'ascending' : 'descending') : undefined}>
                    {h.sort ? <button type="button" onClick={() => setSort(nextSort(sort, h.sort!))}>{h.label}</button> : h.label}
                  </th>
                ))}
                {serverStored && (
                  <>
                    <th>작성자</th>
                    <th>가시성</th>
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
                              aria-expanded={!closed}
                              onClick={() => {
                                const next = new Set(collapsed);
                                if (closed) next.delete(group.subject);
                                else next.add(group.subject);
                                setCollapsed(next);
                              }}
                            >
                              {closed ? '▸' : '▾'}
                            </button>{' '}
                            <strong>{group.subject}</strong> ({group.rows.length})
                            {s.area !== 0 && <span className="vd-chip">{engine.formatQuantity(s.area, false)} {areaUnit}</span>}
                            {s.length !== 0 && <span className="vd-chip">{engine.formatQuantity(s.length, false)} m</span>}
                            {s.count !== 0 && <span className="vd-chip">{engine.formatQuantity(s.count, true)} 개</span>}
                            {s.hasAmount && <span className="vd-chip">{engine.formatMoney(s.amount)}</span>}
                          </td>
                        </tr>
                        {!closed && group.rows.map((position) => rowView(shown[position]!))}
                        {!closed && (
                          <tr className="vd-takeoff-subtotal">
                            <td colSpan={columns}>
                              소계 {subtotalText(engine, s, areaUnit)}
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
          <span>총 면적 {engine.formatQuantity(summary.totals.area, false)} {areaUnit}</span>
          <span>총 길이 {engine.formatQuantity(summary.totals.length, false)} m</span>
          <span>카운트 합계 {engine.formatQuantity(summary.totals.count, true)} 개</span>
          <span>총 금액 {engine.formatMoney(summary.totals.hasAmount ? summary.totals.amount : null)}</span>
        </footer>
      )}
    </section>
  );
}
