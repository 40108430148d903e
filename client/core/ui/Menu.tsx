// Menus: a list of actions opened from a button (Menu) or at a point, such as the pointer on a
// right-click (PointMenu). Arrow keys, Home, End, typing a label's first letters, Enter and
// Escape work by construction; the menu closes before the chosen action runs.
import * as RadixMenu from '@radix-ui/react-dropdown-menu';
import type { LucideIcon } from 'lucide-react';
import type { ReactElement } from 'react';
import { classes } from './Button';

export type MenuEntry =
  { kind: 'item'; label: string; shortcut?: string; danger?: boolean; disabled?: boolean; icon?: LucideIcon; run(): void } | { kind: 'separator' };

/** Keeps a menu this far inside the window. */
const MARGIN = 8;

/** The item and separator parts of a menu primitive: the dropdown's or the context menu's. */
export interface MenuParts {
  Item: typeof RadixMenu.Item;
  Separator: typeof RadixMenu.Separator;
}

export function MenuEntries({ entries, parts: { Item, Separator } = RadixMenu }: { entries: readonly MenuEntry[]; parts?: MenuParts }) {
  return entries.map((entry, index) =>
    entry.kind === 'separator' ? (
      <Separator key={`separator-${index}`} className="vd-menu-separator" />
    ) : (
      <Item
        key={`${index}-${entry.label}`}
        className={classes('vd-menu-item', entry.danger && 'vd-menu-item-danger')}
        disabled={entry.disabled}
        onSelect={() => entry.run()}
      >
        {entry.icon && <entry.icon size={16} aria-hidden="true" />}
        <span className="vd-menu-label">{entry.label}</span>
        {entry.shortcut && <kbd className="vd-menu-shortcut">{entry.shortcut}</kbd>}
      </Item>
    ),
  );
}

export function Menu({
  trigger,
  entries,
  align = 'end',
  label,
}: {
  trigger: ReactElement;
  entries: readonly MenuEntry[];
  align?: 'start' | 'end';
  label?: string;
}) {
  return (
    <RadixMenu.Root modal={false}>
      <RadixMenu.Trigger asChild>{trigger}</RadixMenu.Trigger>
      <RadixMenu.Content className="vd-menu" align={align} sideOffset={4} collisionPadding={MARGIN} aria-label={label}>
        <MenuEntries entries={entries} />
      </RadixMenu.Content>
    </RadixMenu.Root>
  );
}

/** A menu opened at a point of the window, flipped and kept inside it near the edges. */
export function PointMenu({ at, entries, onClose, label }: { at: { x: number; y: number }; entries: readonly MenuEntry[]; onClose(): void; label?: string }) {
  return (
    <RadixMenu.Root open modal={false} onOpenChange={(open) => !open && onClose()}>
      <RadixMenu.Trigger asChild>
        <span className="vd-menu-anchor" style={{ left: at.x, top: at.y }} aria-hidden="true" tabIndex={-1} />
      </RadixMenu.Trigger>
      <RadixMenu.Content
        className="vd-menu vd-context-menu"
        align="start"
        side="bottom"
        sideOffset={0}
        collisionPadding={MARGIN}
        aria-label={label}
        onCloseAutoFocus={(event) => event.preventDefault()}
        // Escape closes the menu only; the view behind must not also act on it.
        onEscapeKeyDown={(event) => event.stopPropagation()}
        onContextMenu={(event) => event.preventDefault()}
      >
        <MenuEntries entries={entries} />
      </RadixMenu.Content>
    </RadixMenu.Root>
  );
}
