// The canvas's right-click menu: placed at the pointer, kept 8 px inside the window and flipped
// when it would overflow; arrow keys, Home, End, Enter and Space work while it is open.
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';

export type MenuEntry = { kind: 'item'; label: string; shortcut?: string; danger?: boolean; disabled?: boolean; run(): void } | { kind: 'separator' };

interface Props {
  at: { x: number; y: number };
  entries: readonly MenuEntry[];
  onClose(): void;
}

const MARGIN = 8;

export function ContextMenu({ at, entries, onClose }: Props) {
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState(at);
  const enabled = entries.flatMap((e, i) => (e.kind === 'item' && !e.disabled ? [i] : []));
  const [active, setActive] = useState(enabled[0] ?? -1);

  useLayoutEffect(() => {
    const menu = ref.current;
    if (!menu) return;
    const { width, height } = menu.getBoundingClientRect();
    let x = at.x;
    let y = at.y;
    if (x + width > window.innerWidth - MARGIN) x = at.x - width;
    if (y + height > window.innerHeight - MARGIN) y = at.y - height;
    x = Math.max(MARGIN, Math.min(x, window.innerWidth - MARGIN - width));
    y = Math.max(MARGIN, Math.min(y, window.innerHeight - MARGIN - height));
    setPosition({ x, y });
    menu.focus();
  }, [at]);

  useLayoutEffect(() => {
    const outside = (e: PointerEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    window.addEventListener('pointerdown', outside, true);
    return () => window.removeEventListener('pointerdown', outside, true);
  }, [onClose]);

  const run = (index: number) => {
    const entry = entries[index];
    if (entry?.kind !== 'item' || entry.disabled) return;
    // The menu closes first, then the item runs.
    onClose();
    entry.run();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = enabled.indexOf(active);
    const moves: Record<string, () => number | undefined> = {
      ArrowDown: () => enabled[(at + 1) % enabled.length],
      ArrowUp: () => enabled[(at - 1 + enabled.length) % enabled.length],
      Home: () => enabled[0],
      End: () => enabled[enabled.length - 1],
    };
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onClose();
    } else if (moves[e.key]) {
      e.preventDefault();
      setActive(moves[e.key]!() ?? -1);
    } else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      run(active);
    }
  };

  return (
    <div
      ref={ref}
      className="vd-context-menu"
      role="menu"
      tabIndex={-1}
      style={{ left: position.x, top: position.y }}
      onKeyDown={onKeyDown}
      onContextMenu={(e) => e.preventDefault()}
    >
      {entries.map((entry, i) =>
        entry.kind === 'separator' ? (
          <div key={i} className="vd-menu-sep" role="separator" />
        ) : (
          <button
            key={i}
            type="button"
            role="menuitem"
            className={`vd-menu-item${entry.danger ? ' vd-danger' : ''}${i === active ? ' vd-active' : ''}`}
            disabled={entry.disabled}
            onMouseEnter={() => !entry.disabled && setActive(i)}
            onClick={() => run(i)}
          >
            <span>{entry.label}</span>
            {entry.shortcut && <kbd>{entry.shortcut}</kbd>}
          </button>
        ),
      )}
    </div>
  );
}
