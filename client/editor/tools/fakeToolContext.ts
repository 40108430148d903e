// A tool context for unit tests: zoom and pan as given, the canvas at the window's origin, and
// every call the tool makes recorded.
import type { Annotation, Point } from '../annotations/annotation';
import type { StylePreset, ToolContext } from '../canvas/tool';
import type { Viewport } from '../canvas/viewport';
import { pageToScreen, screenToPage } from '../canvas/viewport';

export interface FakeContext extends ToolContext {
  added: Annotation[];
  selected: Set<string>;
  moves: { ids: readonly string[]; dx: number; dy: number }[];
  textInputs: { client: Point; page: Point; fontSize: number }[];
  calloutInputs: { client: Point; tip: Point; topLeft: Point; bottomRight: Point }[];
  tips: { id: string; tip: Point }[];
  boxes: { id: string; topLeft: Point; bottomRight: Point }[];
  annotations: Annotation[];
}

export function fakeContext(vp: Viewport = { zoom: 2, panX: 10, panY: 20 }, preset: StylePreset | null = null): FakeContext {
  const canvas = {
    getBoundingClientRect: () => ({ left: 0, top: 0, right: 800, bottom: 600, width: 800, height: 600, x: 0, y: 0 }),
    setPointerCapture: () => {},
    style: {} as CSSStyleDeclaration,
  } as unknown as HTMLCanvasElement;
  const context: FakeContext = {
    added: [],
    selected: new Set(),
    moves: [],
    textInputs: [],
    calloutInputs: [],
    tips: [],
    boxes: [],
    annotations: [],
    canvas,
    ctx: null as unknown as CanvasRenderingContext2D,
    viewport: { getState: () => vp },
    pageSize: { width: 1000, height: 1000 },
    screenToPdf: (p) => screenToPage(vp, p),
    pdfToScreen: (p) => pageToScreen(vp, p),
    getPageScreenRect: () => null,
    onAnnotationAdd: (a) => {
      context.added.push(a);
      context.annotations.push(a);
    },
    onAnnotationsMove: (ids, dx, dy) => context.moves.push({ ids, dx, dy }),
    onSelect: (ids, additive) => {
      if (!additive) context.selected.clear();
      ids.forEach((id) => context.selected.add(id));
    },
    getSelectedIds: () => context.selected,
    getAnnotations: () => context.annotations,
    getSelectableAnnotations: () => context.annotations,
    getReviewLooks: () => new Map(),
    onTextInput: (client, page, fontSize) => context.textInputs.push({ client, page, fontSize }),
    onCalloutInput: (client, tip, topLeft, bottomRight) => context.calloutInputs.push({ client, tip, topLeft, bottomRight }),
    onUpdateCalloutTip: (id, tip) => context.tips.push({ id, tip }),
    onUpdateCalloutBox: (id, topLeft, bottomRight) => context.boxes.push({ id, topLeft, bottomRight }),
    getStylePreset: () => preset,
    getContentSnap: () => ({ enabled: false, threshold: 128 }),
    findContentSnap: () => null,
    getPageImageData: () => null,
    pageRenderScale: 1,
    onStatusHint: () => {},
  };
  return context;
}

let time = 0;

/** A pointer event at a screen point; presses far apart in time unless `soon` is set. */
export function pointer(x: number, y: number, init: { shiftKey?: boolean; soon?: boolean } = {}): PointerEvent {
  time += init.soon ? 100 : 10_000;
  return {
    clientX: x,
    clientY: y,
    button: 0,
    pointerId: 1,
    shiftKey: init.shiftKey ?? false,
    altKey: false,
    detail: 0,
    timeStamp: time,
    preventDefault: () => {},
  } as unknown as PointerEvent;
}
