// The editor's side of the tool context: what a tool's finished gesture does to the store (add,
// move, callout edits), the inline text editors the text tools ask for, and what tools read
// (selection, annotations, review looks, content snapping). Every change asks the read-only guard
// first and takes shown-but-not-held markups into the store before changing them.
import { useMemo, useRef } from 'react';
import { uiText } from '../../core/i18n/i18n';
import type { Annotation } from '../annotations/annotation';
import { addAnnotation } from '../annotations/addStep';
import type { AnnotationStore } from '../annotations/annotationStore';
import { fontFamily } from '../canvas/drawAnnotations';
import type { ToolHost } from '../canvas/tool';
import { foreignRefusal } from '../editing/foreignMarkupMessages';
import { moveMany, setCalloutBox, setCalloutTip, type EditKind, type EditResult } from '../editing/markupEdits';
import { mayChange, type EditSession } from '../../core/projects/capabilities';
import type { ReviewLook } from '../kernels/markupColours';
import type { InlineTextRequest } from '../text/InlineTextEditor';
import type { ArmedPreset } from '../toolchest/toolChestModel';
import { calloutAnnotation, textAnnotation } from './textRecords';

/** What the host reads at the moment a tool calls it. */
export interface ToolScope {
  fileId: string | null;
  page: number;
  annotations: readonly Annotation[];
  pageAnnotations: readonly Annotation[];
  session: EditSession | null;
  selection: ReadonlySet<string>;
  reviewLooks: ReadonlyMap<string, ReviewLook>;
  contentSnap: boolean;
  /** Where new markups go (the add step sends them to the base layer while it is locked). */
  activeLayer: { name: string; locked: boolean } | null;
  /** The tool chest's armed preset. */
  preset: ArmedPreset | null;
}

export interface ToolHostOptions {
  store: AnnotationStore;
  scope(): ToolScope;
  refused(): boolean;
  adopt(ids: readonly string[]): void;
  select(ids: readonly string[], additive: boolean): void;
  setStatus(text: string): void;
  requestText(request: InlineTextRequest | null): void;
  reportEdit(result: EditResult, kind: EditKind): void;
  onEdited(ids: readonly string[], kind: EditKind): void;
}

export function useToolHost(options: ToolHostOptions): ToolHost {
  const latest = useRef(options);
  latest.current = options;
  return useMemo<ToolHost>(() => {
    const o = () => latest.current;
    const add = (annotation: Annotation) => {
      if (o().refused()) return;
      const { fileId, page, activeLayer, preset } = o().scope();
      addAnnotation(o().store, annotation, { activeLayer, fileId, pageIndex: page, preset });
    };
    // A template's label (a review callout's "수정요청") is the text the editor starts with.
    const textInput = (client: InlineTextRequest['client'], fontSize: number, commit: (text: string, width: number) => void) =>
      o().requestText({
        client,
        fontSize,
        ...(o().scope().preset?.label ? { initial: o().scope().preset!.label } : {}),
        onCommit: (text, width) => {
          o().requestText(null);
          commit(text, width);
        },
        onCancel: () => o().requestText(null),
      });
    return {
      onAnnotationAdd: add,
      onAnnotationsMove: (ids, dx, dy) => {
        if (o().refused()) return;
        o().adopt(ids);
        // A change to another member's markup that cannot be saved is refused, not faked.
        const session = o().scope().session;
        const movable = ids.filter((id) => {
          const found = o().store.getById(id);
          return found !== undefined && mayChange(found, session);
        });
        if (movable.length < ids.length) o().setStatus(foreignRefusal('edit'));
        moveMany(o().store, movable, dx, dy);
        o().onEdited(movable, 'move');
      },
      onSelect: (ids, additive) => o().select(ids, additive),
      getSelectedIds: () => o().scope().selection,
      getAnnotations: () => o().scope().annotations,
      getSelectableAnnotations: () => o().scope().pageAnnotations,
      getReviewLooks: () => o().scope().reviewLooks,
      onTextInput: (client, at, fontSize) =>
        textInput(client, fontSize, (text) => {
          add(textAnnotation(text, at, fontSize, o().scope().preset));
          o().setStatus(uiText('editor.textAdded'));
        }),
      onCalloutInput: (client, tip, topLeft, bottomRight, fontSize, zoom) =>
        textInput(client, fontSize, (text, width) => {
          add(calloutAnnotation(text, width, { tip, topLeft, bottomRight, fontSize, zoom }, o().scope().preset, measureText));
          o().setStatus(uiText('editor.calloutAdded'));
        }),
      onUpdateCalloutTip: (id, tip) => {
        if (o().refused()) return;
        o().adopt([id]);
        o().reportEdit(setCalloutTip(o().store, id, tip, o().scope().session), 'edit');
      },
      onUpdateCalloutBox: (id, topLeft, bottomRight) => {
        if (o().refused()) return;
        o().adopt([id]);
        o().reportEdit(setCalloutBox(o().store, id, topLeft, bottomRight, o().scope().session), 'edit');
      },
      getStylePreset: () => o().scope().preset,
      contentSnapEnabled: () => o().scope().contentSnap,
      onStatusHint: (text) => o().setStatus(text),
    };
  }, []);
}

let measureSurface: CanvasRenderingContext2D | null = null;

/** The width of a line of text as the canvas draws it, for wrapping callout text. */
function measureText(text: string, fontSize: number, family: string | undefined): number {
  measureSurface ??= document.createElement('canvas').getContext('2d');
  if (!measureSurface) return text.length * fontSize * 0.6;
  measureSurface.font = `${fontSize}px ${fontFamily(family as '' | 'nanum' | 'mono' | undefined)}`;
  return measureSurface.measureText(text).width;
}
