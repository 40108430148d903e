// The editing commands of one editor view, shared by the keyboard, the context menu and the
// double-click: delete, duplicate, copy, paste, stacking order, text editing and select-all. Each
// asks the read-only guard first, takes shown-but-not-held markups into the store before changing
// them, and tells the view what changed so that it can be saved.
import { useCallback, useMemo, useRef } from 'react';
import { uiText } from '../../core/i18n/i18n';
import { pageKey, type Annotation, type Point } from '../annotations/annotation';
import type { AnnotationStore } from '../annotations/annotationStore';
import { copyRecords, deleteSelection, duplicate, editText, paste, restack, type EditKind, type EditResult } from '../editing/markupEdits';
import { foreignRefusal } from '../editing/foreignMarkupMessages';
import { mayChange, type EditSession } from '../../core/projects/capabilities';
import type { InlineTextRequest } from '../text/InlineTextEditor';

/** What the commands read at the moment they run. */
export interface CommandScope {
  fileId: string | null;
  page: number;
  /** The active page's markups in draw order, as hit testing sees them. */
  pageAnnotations: readonly Annotation[];
  /** Everything the view shows, other members' live markups included. */
  shown: readonly Annotation[];
  session: EditSession | null;
  selection: ReadonlySet<string>;
}

export interface MarkupCommandOptions {
  store: AnnotationStore;
  scope(): CommandScope;
  /** True, after saying why, when the view may not change anything. */
  refused(): boolean;
  /** Takes shown markups the store does not hold into it before they change. */
  adopt(ids: readonly string[]): void;
  select(ids: Iterable<string>): void;
  setStatus(text: string): void;
  requestText(request: InlineTextRequest | null): void;
  onEdited(ids: readonly string[], kind: EditKind): void;
  onDeleted(ids: readonly string[]): void;
}

export function useMarkupCommands(options: MarkupCommandOptions) {
  const latest = useRef(options);
  latest.current = options;
  const clipboard = useRef<Annotation[]>([]);

  const report = useCallback((message: string | null) => {
    if (message) latest.current.setStatus(message);
  }, []);
  const reportEdit = useCallback(
    (result: EditResult, kind: EditKind) => {
      report(result.message);
      latest.current.onEdited(result.ids, kind);
    },
    [report],
  );

  return useMemo(() => {
    const o = () => latest.current;
    const copyIds = (ids: readonly string[]) => {
      clipboard.current = copyRecords(o().store, [...ids]);
      o().setStatus(uiText('editor.copied', { n: clipboard.current.length }));
    };
    const duplicateIds = (ids: readonly string[]) => {
      if (o().refused()) return;
      const result = duplicate(o().store, [...ids]);
      if (result.ids.length > 0) o().select(result.ids);
      report(result.message);
    };
    const restackIds = (ids: readonly string[], direction: 'front' | 'back') => {
      if (ids.length === 0 || o().refused()) return;
      o().adopt(ids);
      const scope = o().scope();
      reportEdit(restack(o().store, scope.pageAnnotations, [...ids], direction, scope.session), 'restack');
    };
    return {
      report,
      reportEdit,
      hasClipboard: () => clipboard.current.length > 0,
      /** Deletes the ids (the selection by default); false when there was nothing to delete. */
      delete(ids: readonly string[] = [...o().scope().selection]): boolean {
        if (ids.length === 0) return false;
        if (o().refused()) return true;
        o().adopt(ids);
        const scope = o().scope();
        const result = deleteSelection(o().store, ids, scope.session);
        report(result.message);
        if (result.ids.length > 0) o().select([...scope.selection].filter((id) => !result.ids.includes(id)));
        o().onDeleted(result.ids);
        return true;
      },
      duplicate: (ids: readonly string[] = [...o().scope().selection]) => duplicateIds(ids),
      /** Copies the ids (the selection by default); false when there was nothing to copy. */
      copy(ids: readonly string[] = [...o().scope().selection]): boolean {
        if (ids.length === 0) return false;
        copyIds(ids);
        return true;
      },
      /** Pastes onto the active page; false when there is nothing to paste or no page. */
      paste(): boolean {
        const { fileId, page } = o().scope();
        if (clipboard.current.length === 0 || !fileId) return false;
        if (o().refused()) return true;
        const result = paste(o().store, clipboard.current, fileId, page, pageKey(fileId, page));
        o().select(result.ids);
        report(result.message);
        return true;
      },
      restack: (direction: 'front' | 'back', ids: readonly string[] = [...o().scope().selection]) => restackIds(ids, direction),
      selectAll() {
        // Only what the user can see and change: hidden or locked layers stay out of a following Delete.
        o().select(
          o()
            .scope()
            .pageAnnotations.filter((a) => a.status !== 'rejected')
            .map((a) => a.id),
        );
      },
      /** Opens the inline editor on a text or callout markup at a window point. */
      editText(id: string, client: Point) {
        const scope = o().scope();
        const found = scope.shown.find((a) => a.id === id);
        if (!found || (found.type !== 'text' && found.type !== 'callout')) return;
        if (o().refused()) return;
        if (!mayChange(found, scope.session)) {
          o().setStatus(foreignRefusal('text'));
          return;
        }
        o().requestText({
          client,
          fontSize: found.style.fontSize ?? 14,
          initial: found.label ?? '',
          onCommit: (value) => {
            o().requestText(null);
            o().adopt([id]);
            reportEdit(editText(o().store, id, value), 'text');
          },
          onCancel: () => o().requestText(null),
        });
      },
    };
  }, [report, reportEdit]);
}

export type MarkupCommands = ReturnType<typeof useMarkupCommands>;
