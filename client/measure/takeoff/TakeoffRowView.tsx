// One take-off row: its cells, the inline editors of subject, layer, content and unit price, the
// status and review pills and the colour picker.
import { useEffect, useRef } from 'react';
import type { ReviewStatusRow } from '../../core/engine/annotations';
import type { MeasureEngine, TakeoffRow } from '../../core/engine/measure';
import type { ReviewStatus } from '../../editor/annotations/annotation';
import { MEASURE_PALETTE } from '../tools/palette';
import { authorColor } from '../../sync/authorColors';
import { koreanText as k } from '../../core/i18n/i18n';
import { reviewStatusKey } from '../../editor/annotations/reviewText';
import { Check, Trash2, TriangleAlert } from 'lucide-react';

export type EditableColumn = 'subject' | 'layer' | 'content' | 'unitPrice';

export interface RowActions {
  select(row: TakeoffRow): void;
  startEdit(row: TakeoffRow, column: EditableColumn): void;
  commitEdit(row: TakeoffRow, column: EditableColumn, text: string): void;
  cancelEdit(): void;
  cycleStatus(row: TakeoffRow): void;
  cycleReview(row: TakeoffRow): void;
  toggleReview(row: TakeoffRow): void;
  setReview(row: TakeoffRow, review: ReviewStatus): void;
  setColour(row: TakeoffRow, colour: string): void;
  /** Publish or retract; null when the user may not. */
  publish: ((row: TakeoffRow, publish: boolean) => void) | null;
  /** The delete button's tooltip, or null when the row offers no delete. */
  deleteTitle(row: TakeoffRow): string | null;
  remove(row: TakeoffRow): void;
}

interface Props {
  row: TakeoffRow;
  engine: MeasureEngine;
  takeoff: boolean;
  serverStored: boolean;
  selected: boolean;
  editing: EditableColumn | null;
  reviewLooks: ReadonlyMap<string, ReviewStatusRow>;
  authorName(id: string): string;
  actions: RowActions;
}

function InlineField({ initial, onCommit, onCancel }: { initial: string; onCommit(text: string): void; onCancel(): void }) {
  const done = useRef(false);
  const finish = (commit: boolean, text: string) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(text);
    else onCancel();
  };
  return (
    <input
      className="vd-takeoff-edit"
      autoFocus
      defaultValue={initial}
      onClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        if (e.key === 'Enter') finish(true, e.currentTarget.value);
        if (e.key === 'Escape') {
          e.stopPropagation();
          finish(false, '');
        }
      }}
      onBlur={(e) => finish(true, e.currentTarget.value)}
    />
  );
}

export function TakeoffRowView({ row, engine, takeoff, serverStored, selected, editing, reviewLooks, authorName, actions }: Props) {
  const element = useRef<HTMLTableRowElement>(null);
  useEffect(() => {
    if (selected) element.current?.scrollIntoView?.({ block: 'nearest' });
  }, [selected]);

  const editable = (column: EditableColumn, shown: React.ReactNode, initial: string) =>
    editing === column ? (
      <InlineField initial={initial} onCommit={(text) => actions.commitEdit(row, column, text)} onCancel={actions.cancelEdit} />
    ) : (
      <span title={k('row.editHint')} onDoubleClick={() => actions.startEdit(row, column)}>
        {shown}
      </span>
    );
  const review = reviewLooks.get(row.reviewStatus);
  const deleteTitle = serverStored ? actions.deleteTitle(row) : null;
  const checked = row.reviewStatus === 'completed' || row.reviewStatus === 'approved';
  return (
    <tr ref={element} className="vd-takeoff-row" aria-selected={selected} data-row-id={row.id} onClick={() => actions.select(row)}>
      <td>{row.index}</td>
      <td>{editable('subject', row.subject, row.subject)}</td>
      <td>
        <span className="vd-dot" style={{ background: row.color }} /> {row.kindLabel}
      </td>
      <td>{editable('layer', row.layer, row.layer)}</td>
      <td>{row.pageIndex + 1}</td>
      <td>{editable('content', row.label, row.label)}</td>
      {takeoff && (
        <>
          <td className="vd-num" data-testid="takeoff-measure">
            {engine.formatQuantity(row.measureValue, row.measureKind === 'count')}
            {row.uncalibrated && (
              <span title={k('row.noScale')}>
                {' '}
                <TriangleAlert size={14} aria-hidden="true" />
              </span>
            )}
            {row.volume !== null && row.measureKind === 'area' && <small>{k('row.volume', { value: engine.formatFixed(row.volume, 2) })}</small>}
            {row.perimeter !== null && row.measureKind === 'area' && <small>{k('row.perimeter', { value: engine.formatFixed(row.perimeter, 2) })}</small>}
          </td>
          <td>{row.unit}</td>
          <td className="vd-num">
            {editable(
              'unitPrice',
              row.unitPrice === null ? k('row.addPrice') : engine.formatMoney(row.unitPrice),
              row.unitPrice === null ? '' : String(row.unitPrice),
            )}
          </td>
          <td className="vd-num">{engine.formatMoney(row.amount)}</td>
        </>
      )}
      <td>{row.sourceLabel}</td>
      <td>
        <button type="button" className="vd-pill" onClick={(e) => (e.stopPropagation(), actions.cycleStatus(row))}>
          {row.statusLabel}
        </button>
      </td>
      <td className="vd-review-cell" onClick={(e) => e.stopPropagation()}>
        <button type="button" className="vd-check" aria-pressed={checked} aria-label={k('row.reviewDone')} onClick={() => actions.toggleReview(row)}>
          <Check size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="vd-pill"
          style={review?.color ? { borderColor: review.color, color: review.color } : undefined}
          onClick={() => actions.cycleReview(row)}
        >
          {row.reviewStatusLabel}
        </button>
        <select aria-label={k('row.reviewStatus')} value={row.reviewStatus} onChange={(e) => actions.setReview(row, e.target.value as ReviewStatus)}>
          {[...reviewLooks.values()].map((look) => (
            <option key={look.value} value={look.value}>
              {k(reviewStatusKey(look.value))}
            </option>
          ))}
        </select>
      </td>
      <td onClick={(e) => e.stopPropagation()}>
        <select
          aria-label={k('row.colour')}
          value={row.color}
          className="vd-colour-select"
          style={{ borderInlineStartColor: row.color }}
          onChange={(e) => actions.setColour(row, e.target.value)}
        >
          {!MEASURE_PALETTE.some((p) => p.stroke === row.color) && <option value={row.color}>●</option>}
          {MEASURE_PALETTE.map((entry) => (
            <option key={entry.id} value={entry.stroke}>
              {entry.name}
            </option>
          ))}
        </select>
      </td>
      {serverStored && (
        <>
          <td>
            <span className="vd-dot" style={{ background: authorColor(row.author) }} /> {row.author ? authorName(row.author) : k('row.me')}
          </td>
          <td onClick={(e) => e.stopPropagation()}>
            {row.visibility === 'published' ? (
              <button
                type="button"
                className="vd-pill"
                aria-pressed
                title={k('row.unpublish')}
                disabled={!actions.publish}
                onClick={() => actions.publish?.(row, false)}
              >
                {k('row.publish')}
              </button>
            ) : actions.publish ? (
              <button type="button" className="vd-pill" title={k('row.publish')} onClick={() => actions.publish?.(row, true)}>
                {k('row.publish')}
              </button>
            ) : (
              <span className="vd-role-badge">{k('row.private')}</span>
            )}
            {deleteTitle && (
              <button type="button" className="vd-icon" aria-label={k('row.delete')} title={deleteTitle} onClick={() => actions.remove(row)}>
                <Trash2 size={16} aria-hidden="true" />
              </button>
            )}
          </td>
        </>
      )}
    </tr>
  );
}
