// The items of the canvas's context menu, on a markup and on empty canvas. Labels are Korean
// whatever the interface language.
import type { ReviewStatus } from '../annotations/annotation';
import type { ToolName } from '../tools/toolRegistry';
import type { MenuEntry } from './ContextMenu';

const REVIEW_ITEMS: readonly ReviewStatus[] = ['approved', 'rejected', 'completed', 'none'];

export interface MarkupMenuActions {
  editText(): void;
  delete(): void;
  duplicate(): void;
  copy(): void;
  restack(direction: 'front' | 'back'): void;
  review(status: ReviewStatus): void;
  reviewLabel(status: ReviewStatus): string;
  tool(name: ToolName): void;
}

export function markupMenu(count: number, editsText: boolean, act: MarkupMenuActions): MenuEntry[] {
  const tool = (label: string, name: ToolName): MenuEntry => ({ kind: 'item', label, run: () => act.tool(name) });
  return [
    ...(editsText ? [{ kind: 'item', label: '내용 수정', run: act.editText } as const] : []),
    { kind: 'item', label: count > 1 ? `삭제 (${count})` : '삭제', shortcut: 'Del', danger: true, run: act.delete },
    { kind: 'item', label: '복제', run: act.duplicate },
    { kind: 'item', label: '복사', shortcut: '⌘C', run: act.copy },
    { kind: 'separator' },
    { kind: 'item', label: '맨 앞으로', shortcut: ']', run: () => act.restack('front') },
    { kind: 'item', label: '맨 뒤로', shortcut: '[', run: () => act.restack('back') },
    { kind: 'separator' },
    ...REVIEW_ITEMS.map((value): MenuEntry => ({ kind: 'item', label: `검토 → ${act.reviewLabel(value)}`, run: () => act.review(value) })),
    { kind: 'separator' },
    tool('사각형 마크업', 'markup-rect'),
    tool('텍스트 마크업', 'markup-text'),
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
  const tool = (label: string, name: ToolName): MenuEntry => ({ kind: 'item', label, run: () => act.tool(name) });
  return [
    { kind: 'item', label: '전체 선택', shortcut: '⌘A', disabled: !state.hasMarkups, run: act.selectAll },
    ...(state.hasSelection ? [{ kind: 'item', label: '선택 해제', shortcut: 'Esc', run: act.clearSelection } as const] : []),
    ...(state.hasClipboard ? [{ kind: 'item', label: '붙여넣기', shortcut: '⌘V', run: act.paste } as const] : []),
    { kind: 'separator' },
    tool('선택', 'select'),
    tool('사각형 마크업', 'markup-rect'),
    tool('텍스트 마크업', 'markup-text'),
  ];
}
