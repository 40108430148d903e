// The right-click menu of a region (a card, a row): right-click or the context-menu key opens it
// at the pointer.
import * as RadixContextMenu from '@radix-ui/react-context-menu';
import type { ReactElement } from 'react';
import { MenuEntries, type MenuEntry } from './Menu';

export function ContextMenu({ entries, children, label }: { entries: readonly MenuEntry[]; children: ReactElement; label?: string }) {
  return (
    <RadixContextMenu.Root modal={false}>
      <RadixContextMenu.Trigger asChild>{children}</RadixContextMenu.Trigger>
      <RadixContextMenu.Content className="vd-menu vd-context-menu" collisionPadding={8} aria-label={label}>
        <MenuEntries entries={entries} parts={RadixContextMenu} />
      </RadixContextMenu.Content>
    </RadixContextMenu.Root>
  );
}
