// What the canvas hands the active tool: its pointer events, a context built fresh for every event
// and frame, and a chance to draw its preview on top of everything.
import type { Annotation, Point } from '../annotations/annotation';
import type { PageSize } from '../documents/drawingDocument';
import type { Viewport } from './viewport';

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
  /** Every annotation of the view, every page. */
  getAnnotations(): readonly Annotation[];
  /** The active file's annotations on this page that tools may hit. */
  getSelectableAnnotations(): readonly Annotation[];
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
  getAnnotations(): readonly Annotation[];
  getSelectableAnnotations(): readonly Annotation[];
  onStatusHint(text: string): void;
}
