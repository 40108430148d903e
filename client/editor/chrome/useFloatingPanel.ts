// A floating panel moved by dragging its header: its position, and the header's pointer handlers.
import { useRef, useState, type PointerEvent } from 'react';

export function useFloatingPanel(start: { x: number; y: number }) {
  const [at, setAt] = useState(start);
  const drag = useRef<{ dx: number; dy: number } | null>(null);
  const headerProps = {
    onPointerDown: (e: PointerEvent<HTMLElement>) => {
      // Buttons and fields in the header keep their own presses.
      if ((e.target as HTMLElement).closest('button, input')) return;
      drag.current = { dx: e.clientX - at.x, dy: e.clientY - at.y };
      e.currentTarget.setPointerCapture?.(e.pointerId);
    },
    onPointerMove: (e: PointerEvent<HTMLElement>) => {
      if (drag.current) setAt({ x: Math.max(0, e.clientX - drag.current.dx), y: Math.max(0, e.clientY - drag.current.dy) });
    },
    onPointerUp: () => {
      drag.current = null;
    },
  };
  return { at, headerProps };
}
