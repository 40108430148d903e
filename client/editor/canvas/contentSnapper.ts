// Content snapping in screen terms: the pointer goes to snapshot pixels (page point × render
// scale), the engine finds the ink, and the pixel comes back as a screen point.
import type { SnapEngine } from '../../core/engine/snap';
import type { ContentCandidate } from '../kernels/snap';
import { pageToScreen, screenToPage, type ScreenPoint, type Viewport } from './viewport';

export const CONTENT_SNAP_RADIUS = 12;

export type ContentSnapper = (screen: ScreenPoint, context: { vp: Viewport; pixels: ImageData; scale: number; threshold: number }) => ContentCandidate | null;

export function engineContentSnapper(engine: SnapEngine): ContentSnapper {
  return (screen, { vp, pixels, scale, threshold }) => {
    if (!(scale > 0)) return null;
    const page = screenToPage(vp, screen);
    const hit = engine.contentSnap(pixels, page.x * scale, page.y * scale, { radius: CONTENT_SNAP_RADIUS, threshold });
    if (!hit) return null;
    const point = pageToScreen(vp, { x: hit.x / scale, y: hit.y / scale });
    return { point, kind: hit.kind, distance: Math.hypot(point.x - screen.x, point.y - screen.y) };
  };
}
