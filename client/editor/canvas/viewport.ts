// Viewport arithmetic of the drawing canvas: screen = page × zoom + pan, in logical pixels.
import type { PageSize } from '../documents/drawingDocument';

export interface Viewport {
  zoom: number;
  panX: number;
  panY: number;
}

export interface ViewSize {
  width: number;
  height: number;
}

export interface ScreenPoint {
  x: number;
  y: number;
}

export const ZOOM_MIN = 0.05;
export const ZOOM_MAX = 20;
/** Share of the view a fitted page fills. */
export const FIT_MARGIN = 0.9;
/** Cap of the page bitmap, in pixels. */
export const RENDER_PIXEL_CAP = 64_000_000;
export const BUTTON_ZOOM_STEP = 1.2;
export const ZOOM_BAR_STEP = 1.25;
export const WHEEL_NOTCH_ZOOM = 1.15;
const CTRL_WHEEL_K_LINE = 0.12;
const CTRL_WHEEL_K_PIXEL = 0.008;
const DOM_DELTA_LINE = 1;

export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return ZOOM_MIN;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));
}

export function pageToScreen(vp: Viewport, p: ScreenPoint): ScreenPoint {
  return { x: p.x * vp.zoom + vp.panX, y: p.y * vp.zoom + vp.panY };
}

export function screenToPage(vp: Viewport, p: ScreenPoint): ScreenPoint {
  return { x: (p.x - vp.panX) / vp.zoom, y: (p.y - vp.panY) / vp.zoom };
}

/** The page fitted to 90 % of the view and centred. */
export function fitViewport(view: ViewSize, page: PageSize): Viewport {
  const zoom = clampZoom(Math.min(view.width / page.width, view.height / page.height) * FIT_MARGIN);
  return {
    zoom,
    panX: (view.width - page.width * zoom) / 2,
    panY: (view.height - page.height * zoom) / 2,
  };
}

/** Pixels per page unit of the page bitmap: 2 × device pixel ratio, capped near 64 megapixels. */
export function pageRenderScale(devicePixelRatio: number, page: PageSize): number {
  return Math.min(2 * devicePixelRatio, Math.sqrt(RENDER_PIXEL_CAP / Math.max(1, page.width * page.height)));
}

/** Zooms to `zoom` (clamped) keeping the page point under `anchor` fixed. */
export function zoomAt(vp: Viewport, zoom: number, anchor: ScreenPoint): Viewport {
  const next = clampZoom(zoom);
  const ratio = next / vp.zoom;
  return {
    zoom: next,
    panX: anchor.x - ratio * (anchor.x - vp.panX),
    panY: anchor.y - ratio * (anchor.y - vp.panY),
  };
}

/** Zooms by a factor about the view's centre (buttons and keys). */
export function zoomByAtCentre(vp: Viewport, factor: number, view: ViewSize): Viewport {
  return zoomAt(vp, vp.zoom * factor, { x: view.width / 2, y: view.height / 2 });
}

/** Puts a page point at the view's centre, zooming in to at least 0.5. */
export function centreOn(vp: Viewport, point: ScreenPoint, view: ViewSize): Viewport {
  const zoom = clampZoom(Math.max(vp.zoom, 0.5));
  return { zoom, panX: view.width / 2 - point.x * zoom, panY: view.height / 2 - point.y * zoom };
}

export interface WheelInput {
  deltaX: number;
  deltaY: number;
  deltaMode: number;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export type WheelAction = { kind: 'zoom'; factor: number; reason: string } | { kind: 'pan'; dx: number; dy: number };

/**
 * Ctrl/Cmd zooms smoothly (trackpad pinch arrives this way); pixel deltas, horizontal deltas and
 * Shift pan; a line-based vertical wheel zooms one notch.
 */
export function wheelAction(e: WheelInput): WheelAction {
  const lines = e.deltaMode === DOM_DELTA_LINE;
  if (e.ctrlKey || e.metaKey) {
    const k = lines ? CTRL_WHEEL_K_LINE : CTRL_WHEEL_K_PIXEL;
    return { kind: 'zoom', factor: Math.exp(-e.deltaY * k), reason: 'pinch(ctrl+wheel)' };
  }
  if (!lines || e.deltaX !== 0 || e.shiftKey) {
    if (e.shiftKey && e.deltaX === 0) return { kind: 'pan', dx: -e.deltaY, dy: 0 };
    return { kind: 'pan', dx: -e.deltaX, dy: -e.deltaY };
  }
  return { kind: 'zoom', factor: e.deltaY < 0 ? WHEEL_NOTCH_ZOOM : 1 / WHEEL_NOTCH_ZOOM, reason: 'wheel-step' };
}

/** Keeps at least m = min(160, max(96, 25 % of the smaller view side)) px of the page on screen. */
export function clampPan(vp: Viewport, view: ViewSize, page: PageSize): Viewport {
  const m = Math.min(160, Math.max(96, Math.min(view.width, view.height) * 0.25));
  const w = page.width * vp.zoom;
  const h = page.height * vp.zoom;
  const clamp = (value: number, low: number, high: number) => (low <= high ? Math.min(high, Math.max(low, value)) : (low + high) / 2);
  return { ...vp, panX: clamp(vp.panX, m - w, view.width - m), panY: clamp(vp.panY, m - h, view.height - m) };
}

export interface PinchStart {
  distance: number;
  midpoint: ScreenPoint;
  viewport: Viewport;
}

/** The viewport of a pinch: zoom scaled by the finger distance, the start midpoint's page point kept under the current one. */
export function pinchViewport(start: PinchStart, distance: number, midpoint: ScreenPoint): Viewport {
  const zoom = clampZoom(start.viewport.zoom * (distance / Math.max(1e-6, start.distance)));
  const anchor = screenToPage(start.viewport, start.midpoint);
  return { zoom, panX: midpoint.x - anchor.x * zoom, panY: midpoint.y - anchor.y * zoom };
}

/** The zoom read-out: percent of the fit zoom. */
export function zoomReadout(zoom: number, fitZoom: number): string {
  return `${Math.round((zoom / (fitZoom || 1)) * 100)}%`;
}
