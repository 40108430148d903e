// The canvas's context menu: a right-click on a markup offers the markup menu for it (or for the
// whole selection when it is part of it), a right-click on empty canvas offers the canvas menu.
import { useCallback, useState, type MouseEvent, type RefObject } from 'react';
import type { Point, ReviewStatus } from '../annotations/annotation';
import type { AnnotationStore } from '../annotations/annotationStore';
import type { CanvasControls } from '../canvas/DrawingCanvas';
import { screenToPage } from '../canvas/viewport';
import type { MarkupCommands } from '../commands/useMarkupCommands';
import { HIT_TOLERANCE_PX, hitTest } from '../kernels/hitTest';
import type { ReviewLook } from '../kernels/markupColours';
import type { ToolName } from '../tools/toolRegistry';
import { emptyCanvasMenu, markupMenu } from './canvasMenus';
import type { MenuEntry } from '../../core/ui/Menu';

export interface CanvasMenuOptions {
  store: AnnotationStore;
  controls: RefObject<CanvasControls | null>;
  commands: MarkupCommands;
  scope(): { pageAnnotations: Parameters<typeof hitTest>[0]; selection: ReadonlySet<string>; reviewLooks: ReadonlyMap<string, ReviewLook> };
  select(ids: Iterable<string>): void;
  activateTool(name: ToolName): void;
  review(ids: readonly string[], status: ReviewStatus): void;
  /** "도구로 저장" of a markup (the menu's first target). */
  saveAsTool(id: string): void;
}

export function useCanvasMenu({ store, controls, commands, scope, select, activateTool, review, saveAsTool }: CanvasMenuOptions) {
  const [menu, setMenu] = useState<{ at: Point; entries: MenuEntry[] } | null>(null);
  const onContextMenu = useCallback(
    (e: MouseEvent<HTMLDivElement>) => {
      const rect = controls.current?.canvasRect();
      if (!rect || !(e.target instanceof HTMLCanvasElement)) return;
      e.preventDefault();
      const vp = controls.current!.viewport();
      const current = scope();
      const pagePoint = screenToPage(vp, { x: e.clientX - rect.left, y: e.clientY - rect.top });
      const [hit] = hitTest(current.pageAnnotations, pagePoint, HIT_TOLERANCE_PX / vp.zoom, current.reviewLooks);
      const at = { x: e.clientX, y: e.clientY };
      if (!hit) {
        const state = { hasMarkups: current.pageAnnotations.length > 0, hasSelection: current.selection.size > 0, hasClipboard: commands.hasClipboard() };
        const entries = emptyCanvasMenu(state, {
          selectAll: commands.selectAll,
          clearSelection: () => select([]),
          paste: () => void commands.paste(),
          tool: activateTool,
        });
        setMenu({ at, entries });
        return;
      }
      const targets = current.selection.has(hit) ? [...current.selection] : [hit];
      if (!current.selection.has(hit)) select([hit]);
      const single = targets.length === 1 ? store.getById(targets[0]!) : undefined;
      const entries = markupMenu(targets.length, single?.type === 'text' || single?.type === 'callout', {
        editText: () => commands.editText(targets[0]!, at),
        delete: () => void commands.delete(targets),
        duplicate: () => commands.duplicate(targets),
        copy: () => void commands.copy(targets),
        saveAsTool: () => saveAsTool(targets[0]!),
        restack: (direction) => commands.restack(direction, targets),
        review: (value) => review(targets, value),
        tool: activateTool,
      });
      setMenu({ at, entries });
    },
    [controls, commands, scope, select, activateTool, review, saveAsTool, store],
  );
  return { menu, closeMenu: useCallback(() => setMenu(null), []), onContextMenu };
}
