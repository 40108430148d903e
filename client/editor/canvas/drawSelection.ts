// Selection frames: each selected markup's screen box (a callout's box only) grown by 4 px, with
// eight square handles.
import type { Annotation } from '../annotations/annotation';
import { boundingBox, calloutBox, type Box } from '../kernels/planeGeometry';
import type { CanvasTheme } from './theme';
import { pageToScreen, type Viewport } from './viewport';

export function selectionFrame(a: Annotation, vp: Viewport): Box | null {
  const points = a.geometry.points.map((p) => pageToScreen(vp, p));
  let box = a.type === 'callout' && points.length >= 3 ? calloutBox(points) : boundingBox(points);
  if (!box) return null;
  if (box.width < 1 && box.height < 1) box = { x: box.x - 8, y: box.y - 8, width: box.width + 16, height: box.height + 16 };
  return { x: box.x - 4, y: box.y - 4, width: box.width + 8, height: box.height + 8 };
}

export function drawSelectionFrames(
  ctx: CanvasRenderingContext2D,
  annotations: readonly Annotation[],
  selected: ReadonlySet<string>,
  vp: Viewport,
  theme: CanvasTheme,
): void {
  if (selected.size === 0) return;
  ctx.save();
  ctx.setLineDash([]);
  ctx.lineWidth = 1;
  ctx.strokeStyle = theme.accent;
  ctx.fillStyle = theme.surface;
  for (const a of annotations) {
    if (!selected.has(a.id)) continue;
    const f = selectionFrame(a, vp);
    if (!f) continue;
    ctx.strokeRect(f.x, f.y, f.width, f.height);
    const xs = [f.x, f.x + f.width / 2, f.x + f.width];
    const ys = [f.y, f.y + f.height / 2, f.y + f.height];
    for (const x of xs) {
      for (const y of ys) {
        if (x === xs[1] && y === ys[1]) continue;
        ctx.fillRect(x - 3, y - 3, 6, 6);
        ctx.strokeRect(x - 3, y - 3, 6, 6);
      }
    }
  }
  ctx.restore();
}
