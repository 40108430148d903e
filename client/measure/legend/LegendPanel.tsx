// The legend "범례": measured quantities summed per subject, in a draggable floating panel.
import { useRef, useState } from 'react';
import type { LegendEntry, MeasureEngine, TakeoffSubtotal } from '../../core/engine/measure';
import { koreanText as k } from '../../core/i18n/i18n';

const START = { x: 24, y: 96 };

interface Props {
  engine: MeasureEngine;
  entries: readonly LegendEntry[];
  totals: TakeoffSubtotal;
  /** "㎡" or "평". */
  areaUnit: string;
  onClose(): void;
}

/** The parts of one entry's quantity line, joined by " · ". */
export function legendLine(engine: MeasureEngine, e: LegendEntry, areaUnit: string): string {
  const q = (value: number) => engine.formatQuantity(value, false);
  const parts: string[] = [];
  if (e.area > 0) parts.push(`${q(e.area)} ${areaUnit}` + (e.volume > 0 ? ` · ${q(e.volume)} ㎥` : ''));
  if (e.length > 0) parts.push(`${q(e.length)} m`);
  if (e.count > 0) parts.push(k('unit.count', { n: engine.formatQuantity(e.count, true) }));
  return parts.join(' · ');
}

export function LegendPanel({ engine, entries, totals, areaUnit, onClose }: Props) {
  const [at, setAt] = useState(START);
  const drag = useRef<{ dx: number; dy: number } | null>(null);
  const volume = entries.reduce((sum, e) => sum + e.volume, 0);
  return (
    <aside className="vd-legend" style={{ left: at.x, top: at.y }} aria-label={k('legend.title')}>
      <header
        onPointerDown={(e) => {
          drag.current = { dx: e.clientX - at.x, dy: e.clientY - at.y };
          e.currentTarget.setPointerCapture?.(e.pointerId);
        }}
        onPointerMove={(e) => drag.current && setAt({ x: e.clientX - drag.current.dx, y: e.clientY - drag.current.dy })}
        onPointerUp={() => (drag.current = null)}
      >
        <strong>{k('legend.title')}</strong>
        <span>{k('legend.groups', { n: entries.length })}</span>
        <button type="button" className="vd-icon" aria-label={k('legend.close')} onPointerDown={(e) => e.stopPropagation()} onClick={onClose}>
          ×
        </button>
      </header>
      {entries.length === 0 ? (
        <p>{k('legend.empty')}</p>
      ) : (
        <>
          <ul>
            {entries.map((e) => (
              <li key={e.subject}>
                <span className="vd-swatch" style={{ background: e.color }} />
                <span className="vd-legend-subject">{e.subject}</span>
                <span>{legendLine(engine, e, areaUnit)}</span>
                {e.hasAmount && <span>{engine.formatMoney(e.amount)}</span>}
              </li>
            ))}
          </ul>
          <footer>
            {k('legend.total')}
            {totals.area > 0 && (
              <span className="vd-chip">
                {engine.formatQuantity(totals.area, false)} {areaUnit}
              </span>
            )}
            {volume > 0 && <span className="vd-chip">{engine.formatQuantity(volume, false)} ㎥</span>}
            {totals.length > 0 && <span className="vd-chip">{engine.formatQuantity(totals.length, false)} m</span>}
            {totals.count > 0 && <span className="vd-chip">{k('unit.count', { n: engine.formatQuantity(totals.count, true) })}</span>}
            {totals.hasAmount && <span className="vd-chip">{engine.formatMoney(totals.amount)}</span>}
          </footer>
        </>
      )}
    </aside>
  );
}
