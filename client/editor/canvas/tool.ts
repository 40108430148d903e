// What the canvas hands the active tool: its pointer events, a context built fresh for every event
// and frame, and a chance to draw its preview on top of everything.
import type { Annotation, AnnotationStyle, Point } from '../annotations/annotation';
import type { PageSize } from '../documents/drawingDocument';
import type { ContentCandidate } from '../kernels/snap';
import type { ReviewLook } from '../kernels/markupColours';
import type { Viewport } from './viewport';

/** The armed tool-chest preset: style members laid over a tool's defaults. */
export interface StylePreset {
  style: AnnotationStyle;
}

export interface ToolContext {
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
  viewport: { getState(): Viewport };
  pageSize: PageSize | null;
  screenToPdf(point: Point): Point;
  pdfToScreen(point: Point): Point;
  /** The page's rectangle on screen, when a page is shown. */
  getPageScreenRect(): { x: number; y: number; width: number; height: number } | null;
  onAnnotationAdd(annotation: Annotation): void;
  onAnnotationsMove(ids: readonly string[], dx: number, dy: number): void;
  onSelect(ids: readonly string[], additive: boolean): void;
  getSelectedIds(): ReadonlySet<string>;
  /** Every annotation of the view, every page. */
  getAnnotations(): readonly Annotation[];
  /** The active file's annotations on this page that tools may hit, in draw order. */
  getSelectableAnnotations(): readonly Annotation[];
  getReviewLooks(): ReadonlyMap<string, ReviewLook>;
  onTextInput(client: Point, page: Point, fontSize: number): void;
  onCalloutInput(client: Point, tip: Point, boxTopLeft: Point, boxBottomRight: Point, fontSize: number, zoom: number): void;
  onUpdateCalloutTip(id: string, tip: Point): void;
  onUpdateCalloutBox(id: string, topLeft: Point, bottomRight: Point): void;
  getStylePreset(): StylePreset | null;
  /** Content snapping: on when the preference is and Alt is not held. */
  getContentSnap(): { enabled: boolean; threshold: number };
  /** The nearest content snap to a screen point, when content snapping can run. */
  findContentSnap(screen: Point): ContentCandidate | null;
  getPageImageData(): ImageData | null;
  pageRenderScale: number;
  onStatusHint(text: string): void;
}

export interface CanvasTool {
  name: string;
  cursor: 'default' | 'grab' | 'crosshair' | 'text' | 'copy';
  onPointerDown?(event: PointerEvent, context: ToolContext): void;
  onPointerMove?(event: PointerEvent, context: ToolContext): void;
  onPointerUp?(event: PointerEvent, context: ToolContext): void;
  onDrawOverlay?(ctx: CanvasRenderingContext2D, viewport: Viewport, context: ToolContext): void;
  reset(): void;
}

/** The editor's side of the tool context. */
export interface ToolHost {
  onAnnotationAdd(annotation: Annotation): void;
  onAnnotationsMove(ids: readonly string[], dx: number, dy: number): void;
  onSelect(ids: readonly string[], additive: boolean): void;
  getSelectedIds(): ReadonlySet<string>;
  getAnnotations(): readonly Annotation[];
  getSelectableAnnotations(): readonly Annotation[];
  getReviewLooks(): ReadonlyMap<string, ReviewLook>;
  onTextInput(client: Point, page: Point, fontSize: number): void;
  onCalloutInput(client: Point, tip: Point, boxTopLeft: Point, boxBottomRight: Point, fontSize: number, zoom: number): void;
  onUpdateCalloutTip(id: string, tip: Point): void;
  onUpdateCalloutBox(id: string, topLeft: Point, bottomRight: Point): void;
  getStylePreset(): StylePreset | null;
  contentSnapEnabled(): boolean;
  onStatusHint(text: string): void;
}
