// "도구 모음": the floating tool chest (Korean whatever the interface language). A search over every
// entry, or collapsible sections — recent (with number keys), my tools (rename by double-click,
// remove), the built-in sets and the KS symbols by category.
import { ChevronDown, ChevronRight, ChevronUp, X } from 'lucide-react';
import { useRef, useState, type KeyboardEvent } from 'react';
import { koreanText as k } from '../../core/i18n/i18n';
import { IconButton } from '../../core/ui/IconButton';
import { Tabs } from '../../core/ui/Tabs';
import { useFloatingPanel } from '../chrome/useFloatingPanel';
import '../chrome/floatingPanels.css';
import type { ReviewLook } from '../kernels/markupColours';
import { SYMBOL_CATEGORIES, symbolById, type SymbolCategory } from '../tools/symbols';
import { BUILTIN_SETS, SYMBOL_SET_ID } from './builtinSets';
import { EntryIcon } from './EntryIcon';
import { searchEntries, type ChestEntry, type ToolSet } from './toolChestModel';
import { MY_TOOLS_SET_ID, RECENT_SET_ID, type ToolChestState } from './useToolChest';

// Beside the layer panel, so that both fit when open together.
const START = { x: 372, y: 96 };

interface Props {
  chest: ToolChestState;
  reviews: ReadonlyMap<string, ReviewLook>;
  onClose(): void;
}

function RenameField({ initial, onDone }: { initial: string; onDone(name: string | null): void }) {
  const done = useRef(false);
  const finish = (name: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(name);
  };
  return (
    <input
      className="vd-tile-rename"
      defaultValue={initial}
      aria-label={initial}
      autoFocus
      onFocus={(e) => e.currentTarget.select()}
      onBlur={(e) => finish(e.currentTarget.value)}
      onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
        if (e.key === 'Enter') finish(e.currentTarget.value);
        else if (e.key === 'Escape') {
          e.stopPropagation();
          finish(null);
        }
      }}
    />
  );
}

function Tile({
  entry,
  chest,
  reviews,
  hotkey,
  mine,
}: {
  entry: ChestEntry;
  chest: ToolChestState;
  reviews: Props['reviews'];
  hotkey?: number;
  mine?: boolean;
}) {
  const [renaming, setRenaming] = useState(false);
  const symbol = entry.kind === 'symbol' ? symbolById(entry.symbolId) : null;
  const title = hotkey
    ? k('toolchest.hotkey', { n: hotkey })
    : symbol
      ? `${symbol.name} · ${symbol.widthMm}×${symbol.heightMm}mm · ${symbol.reference}`
      : mine
        ? k('toolchest.renameHint')
        : entry.name;
  return (
    <li className="vd-tile-cell">
      {renaming ? (
        <RenameField
          initial={entry.name}
          onDone={(name) => {
            setRenaming(false);
            if (name !== null) chest.renameMyTool(entry.id, name);
          }}
        />
      ) : (
        <button
          type="button"
          className="vd-tile"
          aria-pressed={chest.activeToolId === entry.id}
          data-entry={entry.id}
          title={title}
          onClick={() => chest.armEntry(entry)}
          onDoubleClick={mine ? () => setRenaming(true) : undefined}
        >
          <EntryIcon entry={entry} reviews={reviews} />
          <span className="vd-tile-name">{entry.name}</span>
          {hotkey !== undefined && <kbd className="vd-tile-key">{hotkey}</kbd>}
        </button>
      )}
      {mine && !renaming && <IconButton icon={X} label={k('toolchest.removeTool')} className="vd-tile-remove" onClick={() => chest.removeMyTool(entry.id)} />}
    </li>
  );
}

function SymbolTabs({ set, chest, reviews }: { set: ToolSet; chest: ToolChestState; reviews: Props['reviews'] }) {
  const [category, setCategory] = useState<SymbolCategory>('door');
  const items = SYMBOL_CATEGORIES.map((c) => ({ value: c.id, label: k(c.label) }));
  const inCategory = set.tools.filter((entry) => entry.kind === 'symbol' && symbolById(entry.symbolId)?.category === category);
  return (
    <Tabs<SymbolCategory> label={set.name} value={category} items={items} onChange={setCategory}>
      <ul className="vd-tile-grid">
        {inCategory.map((entry) => (
          <Tile key={entry.id} entry={entry} chest={chest} reviews={reviews} />
        ))}
      </ul>
    </Tabs>
  );
}

export function ToolChestPanel({ chest, reviews, onClose }: Props) {
  const { at, headerProps } = useFloatingPanel(START);
  const [collapsed, setCollapsed] = useState(false);
  const [query, setQuery] = useState('');
  // The first built-in set starts open; the others and the symbols start closed.
  const [open, setOpen] = useState<Record<string, boolean>>(() => ({ [BUILTIN_SETS[0]!.id]: true }));
  const isOpen = (set: ToolSet) => open[set.id] ?? (set.id === RECENT_SET_ID || set.id === MY_TOOLS_SET_ID);
  const found = query.trim() ? searchEntries(chest.sets, query) : null;

  return (
    <aside className="vd-float-panel vd-toolchest" style={{ left: at.x, top: at.y }} aria-label={k('toolchest.title')} data-testid="tool-chest">
      <header {...headerProps}>
        <strong>{k('toolchest.title')}</strong>
        <IconButton
          icon={collapsed ? ChevronDown : ChevronUp}
          label={collapsed ? k('toolchest.expand') : k('toolchest.collapse')}
          onClick={() => setCollapsed((c) => !c)}
        />
        <IconButton icon={X} label={k('toolchest.close')} className="vd-float-close" onClick={onClose} />
      </header>
      {!collapsed && (
        <div className="vd-toolchest-body">
          <input
            className="vd-toolchest-search"
            type="search"
            value={query}
            placeholder={k('toolchest.search')}
            aria-label={k('toolchest.search')}
            onChange={(e) => setQuery(e.target.value)}
          />
          {found ? (
            found.length === 0 ? (
              <p className="vd-toolchest-empty">{k('toolchest.noResults')}</p>
            ) : (
              <ul className="vd-tile-grid">
                {found.map((entry) => (
                  <Tile key={entry.id} entry={entry} chest={chest} reviews={reviews} />
                ))}
              </ul>
            )
          ) : (
            chest.sets.map((set) => (
              <section key={set.id} className="vd-toolchest-set" data-set={set.id}>
                <button
                  type="button"
                  className="vd-toolchest-set-head"
                  aria-expanded={isOpen(set)}
                  onClick={() => setOpen((o) => ({ ...o, [set.id]: !isOpen(set) }))}
                >
                  {isOpen(set) ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
                  <span>{set.name}</span>
                  <span className="vd-float-count">{set.tools.length}</span>
                </button>
                {isOpen(set) && (
                  <>
                    {set.description && <p className="vd-toolchest-description">{set.description}</p>}
                    {set.id === SYMBOL_SET_ID ? (
                      <SymbolTabs set={set} chest={chest} reviews={reviews} />
                    ) : set.tools.length === 0 ? (
                      <p className="vd-toolchest-empty">{set.id === MY_TOOLS_SET_ID ? k('toolchest.myToolsEmpty') : null}</p>
                    ) : (
                      <ul className="vd-tile-grid">
                        {set.tools.map((entry, index) => (
                          <Tile
                            key={entry.id}
                            entry={entry}
                            chest={chest}
                            reviews={reviews}
                            hotkey={set.id === RECENT_SET_ID ? index + 1 : undefined}
                            mine={set.id === MY_TOOLS_SET_ID}
                          />
                        ))}
                      </ul>
                    )}
                  </>
                )}
              </section>
            ))
          )}
        </div>
      )}
    </aside>
  );
}
