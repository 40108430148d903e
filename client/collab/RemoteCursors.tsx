// Other members' pointers over the shown page: an arrow in their colour with a name tag.
import { useEffect, useRef, useState } from 'react';
import { DEFAULT_STROKE as DEFAULT_COLOR } from '../editor/kernels/markupColours';
import type { LiveCanvasView } from '../editor/live/liveLink';
import type { Participant } from './collaborationSession';

const ARROW = 'M0 0 L0 16 L4.5 12 L7.5 18 L10 16.5 L7 10.5 L12.5 10.5 Z';

interface Placed {
  left: number;
  top: number;
}

/** Follows the canvas's viewport while cursors are shown (it pans and zooms without telling us). */
function useViewport(view: LiveCanvasView, watching: boolean) {
  const [at, setAt] = useState({ zoom: 1, panX: 0, panY: 0, left: 0, top: 0 });
  const latest = useRef(view);
  latest.current = view;
  useEffect(() => {
    if (!watching) return;
    let frame = 0;
    const tick = () => {
      const vp = latest.current.viewport();
      const rect = latest.current.canvasRect();
      const next = { ...vp, left: rect?.left ?? 0, top: rect?.top ?? 0 };
      setAt((was) =>
        was.zoom === next.zoom && was.panX === next.panX && was.panY === next.panY && was.left === next.left && was.top === next.top ? was : next,
      );
      frame = requestAnimationFrame(tick);
    };
    tick();
    return () => cancelAnimationFrame(frame);
  }, [watching]);
  return at;
}

export function RemoteCursors({ participants, selfId, view }: { participants: readonly Participant[]; selfId: string; view: LiveCanvasView }) {
  const shown = participants.filter((p) => p.online && p.userId !== selfId && p.cursor && p.cursor.pageIndex === view.pageIndex);
  const at = useViewport(view, shown.length > 0);
  if (shown.length === 0) return null;
  return (
    <div className="vd-remote-cursors" aria-hidden="true">
      {shown.map((p) => {
        const place: Placed = { left: at.left + p.cursor!.x * at.zoom + at.panX, top: at.top + p.cursor!.y * at.zoom + at.panY };
        const color = p.color || DEFAULT_COLOR;
        return (
          <div key={p.userId} className="vd-remote-cursor" data-user={p.userId} style={{ left: place.left, top: place.top }}>
            <svg width="20" height="22" viewBox="-1 -1 20 22">
              <path d={ARROW} fill={color} style={{ stroke: 'var(--paper)' }} strokeWidth="1" />
            </svg>
            <span className="vd-remote-cursor-tag" style={{ background: color }}>
              {p.name}
            </span>
          </div>
        );
      })}
    </div>
  );
}
