// "레이어": the floating layer panel (Korean whatever the interface language). One row per displayed
// layer — drag handle, visibility, colour, name (click to rename), markup count, lock, active radio
// and remove — and a footer that adds a layer.
import { Eye, EyeOff, GripVertical, Lock, LockOpen, Plus, Trash2, X } from 'lucide-react';
import { useRef, useState, type KeyboardEvent } from 'react';
import { koreanText as k } from '../../core/i18n/i18n';
import { IconButton } from '../../core/ui/IconButton';
import { Popover } from '../../core/ui/Popover';
import { BASE_LAYER } from '../annotations/annotation';
import { PALETTE } from '../kernels/palette';
import { useFloatingPanel } from '../chrome/useFloatingPanel';
import '../chrome/floatingPanels.css';
import type { LayersState } from './useLayers';

const START = { x: 24, y: 96 };

/** A name field that commits once: Enter or leaving commits, Escape cancels. */
function NameField({ initial, placeholder, onCommit, onCancel }: { initial: string; placeholder?: string; onCommit(name: string): void; onCancel(): void }) {
  const done = useRef(false);
  const finish = (commit: boolean, value: string) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(value);
    else onCancel();
  };
  return (
    <input
      className="vd-layer-name-field"
      defaultValue={initial}
      placeholder={placeholder}
      aria-label={placeholder ?? initial}
      autoFocus
      onFocus={(e) => e.currentTarget.select()}
      onBlur={(e) => finish(true, e.currentTarget.value)}
      onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
        if (e.key === 'Enter') finish(true, e.currentTarget.value);
        else if (e.key === 'Escape') {
          e.stopPropagation();
          finish(false, '');
        }
      }}
    />
  );
}

export function LayersPanel({ layers: state, onClose }: { layers: LayersState; onClose(): void }) {
  const { at, headerProps } = useFloatingPanel(START);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [dragging, setDragging] = useState<string | null>(null);
  const [dropIndex, setDropIndex] = useState<number | null>(null);
  const activeId = state.activeLayer?.id ?? null;

  return (
    <aside className="vd-float-panel vd-layers" style={{ left: at.x, top: at.y }} aria-label={k('layers.title')} data-testid="layers-panel">
      <header {...headerProps}>
        <strong>{k('layers.title')}</strong>
        <span className="vd-float-count">{k('layers.count', { n: state.layers.length })}</span>
        <IconButton icon={X} label={k('layers.close')} className="vd-float-close" onPointerDown={(e) => e.stopPropagation()} onClick={onClose} />
      </header>
      <ul className="vd-layer-list" onDragLeave={() => setDropIndex(null)}>
        {state.layers.map((layer, index) => {
          const base = layer.name === BASE_LAYER;
          const active = layer.id === activeId;
          return (
            <li
              key={layer.id}
              className="vd-layer-row"
              data-layer={layer.name}
              data-drop={dropIndex === index ? 'before' : undefined}
              onDragOver={(e) => {
                if (!dragging) return;
                e.preventDefault();
                setDropIndex(index);
              }}
              onDrop={(e) => {
                e.preventDefault();
                if (dragging) state.reorder(dragging, index);
                setDragging(null);
                setDropIndex(null);
              }}
            >
              <span
                className="vd-layer-grip"
                draggable
                title={k('layers.drag')}
                aria-label={k('layers.drag')}
                role="img"
                onDragStart={(e) => {
                  e.dataTransfer.effectAllowed = 'move';
                  e.dataTransfer.setData('text/plain', layer.id);
                  setDragging(layer.id);
                }}
                onDragEnd={() => {
                  setDragging(null);
                  setDropIndex(null);
                }}
              >
                <GripVertical size={14} aria-hidden="true" />
              </span>
              <IconButton
                icon={layer.visible ? Eye : EyeOff}
                label={layer.visible ? k('layers.hide') : k('layers.show')}
                aria-pressed={!layer.visible}
                onClick={() => state.setVisible(layer.id, !layer.visible)}
              />
              <Popover
                label={k('layers.colour')}
                trigger={
                  <button
                    type="button"
                    className="vd-layer-swatch"
                    title={k('layers.colour')}
                    aria-label={k('layers.colour')}
                    style={{ background: layer.color }}
                  />
                }
              >
                <div className="vd-palette-grid">
                  {PALETTE.map((entry) => (
                    <button
                      key={entry.id}
                      type="button"
                      className="vd-palette-swatch"
                      title={entry.name}
                      aria-label={entry.name}
                      aria-pressed={entry.stroke.toLowerCase() === layer.color.toLowerCase()}
                      style={{ background: entry.stroke }}
                      onClick={() => state.setColor(layer.id, entry.stroke)}
                    />
                  ))}
                </div>
              </Popover>
              {renaming === layer.id ? (
                <NameField
                  initial={layer.name}
                  onCommit={(name) => {
                    setRenaming(null);
                    state.renameLayer(layer.id, name);
                  }}
                  onCancel={() => setRenaming(null)}
                />
              ) : (
                <button
                  type="button"
                  className="vd-layer-name"
                  disabled={base}
                  title={base ? layer.name : k('layers.renameHint', { name: layer.name })}
                  onClick={() => setRenaming(layer.id)}
                >
                  {layer.name}
                </button>
              )}
              <span className="vd-layer-count" title={k('layers.markups', { n: state.counts.get(layer.name) ?? 0 })}>
                {state.counts.get(layer.name) ?? 0}
              </span>
              <IconButton
                icon={layer.locked ? Lock : LockOpen}
                label={layer.locked ? k('layers.unlock') : k('layers.lock')}
                aria-pressed={layer.locked}
                onClick={() => state.setLocked(layer.id, !layer.locked)}
              />
              <input
                type="radio"
                name="vd-active-layer"
                className="vd-layer-active"
                checked={active}
                disabled={layer.locked}
                title={layer.locked ? k('layers.lockedNoActive') : active ? k('layers.isActive') : k('layers.makeActive')}
                aria-label={layer.locked ? k('layers.lockedNoActive') : active ? k('layers.isActive') : k('layers.makeActive')}
                onChange={() => state.setActive(layer.id)}
              />
              <IconButton
                icon={Trash2}
                label={base ? k('layers.baseNoRemove') : k('layers.remove')}
                disabled={base}
                onClick={() => state.removeLayer(layer.id)}
              />
            </li>
          );
        })}
      </ul>
      <footer>
        {adding ? (
          <NameField
            initial=""
            placeholder={k('layers.namePlaceholder')}
            onCommit={(name) => {
              setAdding(false);
              state.addLayer(name);
            }}
            onCancel={() => setAdding(false)}
          />
        ) : (
          <button type="button" className="vd-button vd-layer-add" onClick={() => setAdding(true)}>
            <Plus size={14} aria-hidden="true" />
            {k('layers.new')}
          </button>
        )}
      </footer>
    </aside>
  );
}
