// "측정 물량": the area measurements with their volumes; the selected one takes a slab thickness.
import type { MeasureEngine, TakeoffRow } from '../../core/engine/measure';
import { MEASURE_PALETTE } from '../tools/palette';
import { koreanText as k } from '../../core/i18n/i18n';

interface Props {
  engine: MeasureEngine;
  /** Take-off rows of kind "area", in the editor's order. */
  rows: readonly TakeoffRow[];
  /** "㎡" or "평". */
  areaUnit: string;
  selection: ReadonlySet<string>;
  onSelect(row: TakeoffRow): void;
  onColour(row: TakeoffRow, colour: string): void;
  onThickness(row: TakeoffRow, value: number): void;
}

export function ThicknessPanel({ engine, rows, areaUnit, selection, onSelect, onColour, onThickness }: Props) {
  const q = (value: number | null) => engine.formatQuantity(value, false);
  const totalArea = rows.reduce((sum, r) => sum + (r.measureValue ?? 0), 0);
  const totalVolume = rows.reduce((sum, r) => sum + (r.volume ?? 0), 0);
  return (
    <aside className="vd-thickness" aria-label={k('thickness.title')}>
      <strong>{k('thickness.title')}</strong>
      <ul>
        {rows.map((row) => (
          <li key={row.id} aria-selected={selection.has(row.id)} onClick={() => onSelect(row)}>
            <select
              aria-label={k('row.colour')}
              className="vd-swatch-select"
              value={row.color}
              style={{ background: row.color }}
              onClick={(e) => e.stopPropagation()}
              onChange={(e) => onColour(row, e.target.value)}
            >
              {!MEASURE_PALETTE.some((p) => p.stroke === row.color) && <option value={row.color}>●</option>}
              {MEASURE_PALETTE.map((p) => (
                <option key={p.id} value={p.stroke}>
                  {p.name}
                </option>
              ))}
            </select>
            <span>{row.label}</span>
            <span>
              {q(row.measureValue)} {areaUnit}
              {row.volume !== null && ` · ${q(row.volume)} ㎥`}
            </span>
            <span className="vd-num">{row.volume === null ? '—' : q(row.volume)}</span>
            {selection.has(row.id) && (
              <label onClick={(e) => e.stopPropagation()}>
                {k('thickness.thickness')}
                <input type="number" min={0} step={0.01} defaultValue={row.thickness ?? 0} onChange={(e) => onThickness(row, e.target.valueAsNumber)} />m ={' '}
                {row.volume === null ? '—' : q(row.volume)} ㎥
              </label>
            )}
          </li>
        ))}
      </ul>
      <footer>
        <span>{k('thickness.totalArea', { value: q(totalArea), unit: areaUnit })}</span>
        <span>{k('thickness.totalVolume', { value: q(totalVolume) })}</span>
      </footer>
    </aside>
  );
}
