// The items of the canvas's context menu, on a markup and on empty canvas. Labels are Korean
// whatever the interface language.
import { koreanText as k } from '../../core/i18n/i18n';
import type { TextKey } from '../../core/i18n/ko';
import { reviewStatusKey } from '../annotations/reviewText';
import type { ReviewStatus } from '../annotations/annotation';
import type { ToolName } from '../tools/toolRegistry';
import type { MenuEntry } from '../../core/ui/Menu';

const REVIEW_ITEMS: readonly ReviewStatus[] = ['approved', 'rejected', 'completed', 'none'];

export interface MarkupMenuActions {
  editText(): void;
  delete(): void;
  duplicate(): void;
  copy(): void;
  saveAsTool(): void;
  restack(direction: 'front' | 'back'): void;
  review(status: ReviewStatus): void;
  tool(name: ToolName): void;
}

export function markupMenu(count: number, editsText: boolean, act: MarkupMenuActions): MenuEntry[] {
  const tool = (label: TextKey, name: ToolName): MenuEntry => ({ kind: 'item', label: k(label), run: () => act.tool(name) });
  return [
    ...(editsText ? [{ kind: 'item', label: k('menu.editText'), run: act.editText } as const] : []),
    { kind: 'item', label: count > 1 ? k('menu.deleteCount', { n: count }) : k('menu.delete'), shortcut: 'Del', danger: true, run: act.delete },
    { kind: 'item', label: k('menu.duplicate'), run: act.duplicate },
    { kind: 'item', label: k('menu.copy'), shortcut: '⌘C', run: act.copy },
    { kind: 'item', label: k('menu.saveAsTool'), run: act.saveAsTool },
    { kind: 'separator' },
    { kind: 'item', label: k('menu.front'), shortcut: ']', run: () => act.restack('front') },
    { kind: 'item', label: k('menu.back'), shortcut: '[', run: () => act.restack('back') },
    { kind: 'separator' },
    ...REVIEW_ITEMS.map((value): MenuEntry => ({ kind: 'item', label: k('menu.review', { status: k(reviewStatusKey(value)) }), run: () => act.review(value) })),
    { kind: 'separator' },
    tool('tool.rect', 'markup-rect'),
    tool('tool.text', 'markup-text'),
  ];
}

export interface CanvasMenuState {
  hasMarkups: boolean;
  hasSelection: boolean;
  hasClipboard: boolean;
}

export interface CanvasMenuActions {
  selectAll(): void;
  clearSelection(): void;
  paste(): void;
  tool(name: ToolName): void;
}

export function emptyCanvasMenu(state: CanvasMenuState, act: CanvasMenuActions): MenuEntry[] {
  const tool = (label: TextKey, name: ToolName): MenuEntry => ({ kind: 'item', label: k(label), run: () => act.tool(name) });
  return [
    { kind: 'item', label: k('menu.selectAll'), shortcut: '⌘A', disabled: !state.hasMarkups, run: act.selectAll },
    ...(state.hasSelection ? [{ kind: 'item', label: k('menu.clearSelection'), shortcut: 'Esc', run: act.clearSelection } as const] : []),
    ...(state.hasClipboard ? [{ kind: 'item', label: k('menu.paste'), shortcut: '⌘V', run: act.paste } as const] : []),
    { kind: 'separator' },
    tool('tool.select', 'select'),
    tool('tool.rect', 'markup-rect'),
    tool('tool.text', 'markup-text'),
  ];
}
