// "AI 면적 측정" (K): drag a rectangle over the page; its corners, as fractions of the page's
// on-screen rectangle clamped to 0…1 (top-left, top-right, bottom-right, bottom-left), go to the AI
// for a proposed area. A rectangle under 20 screen pixels either way is dropped.
import { ScanSearch } from 'lucide-react';
import type { Point } from '../editor/annotations/annotation';
import type { CanvasTool, ToolContext } from '../editor/canvas/tool';
import { capture, screenPoint } from '../editor/tools/toolInput';
import type { ToolEntry } from '../editor/tools/toolRegistry';
import { AI_VIOLET, withAlpha } from './aiColours';
import type { NormPoint } from './axRecords';

export const MIN_AI_BOX_PX = 20;

export class AiMeasureTool implements CanvasTool {
  readonly name = 'ai-measure';
  readonly cursor = 'crosshair' as const;
  /** Where a framed region goes; set by the editor each render. */
  onRegion: (polygon: NormPoint[]) => void = () => {};
  private start: Point | null = null;
  private current: Point | null = null;

  reset(): void {
    this.start = null;
    this.current = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    this.start = screenPoint(event, context.canvas);
    this.current = this.start;
    capture(event, context.canvas);
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    if (this.start) this.current = screenPoint(event, context.canvas);
  }

  onPointerUp(event: PointerEvent, context: ToolContext): void {
    if (!this.start) return;
    const a = this.start;
    const b = screenPoint(event, context.canvas);
    this.reset();
    const rect = context.getPageScreenRect();
    if (!rect || Math.abs(b.x - a.x) < MIN_AI_BOX_PX || Math.abs(b.y - a.y) < MIN_AI_BOX_PX) return;
    const fx = (x: number) => Math.min(1, Math.max(0, (x - rect.x) / rect.width));
    const fy = (y: number) => Math.min(1, Math.max(0, (y - rect.y) / rect.height));
    const [x0, x1] = [fx(Math.min(a.x, b.x)), fx(Math.max(a.x, b.x))];
    const [y0, y1] = [fy(Math.min(a.y, b.y)), fy(Math.max(a.y, b.y))];
    this.onRegion([
      { x: x0, y: y0 },
      { x: x1, y: y0 },
      { x: x1, y: y1 },
      { x: x0, y: y1 },
    ]);
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D): void {
    if (!this.start || !this.current) return;
    const x = Math.min(this.start.x, this.current.x);
    const y = Math.min(this.start.y, this.current.y);
    const w = Math.abs(this.current.x - this.start.x);
    const h = Math.abs(this.current.y - this.start.y);
    ctx.save();
    ctx.globalAlpha = 0.9;
    ctx.setLineDash([6, 4]);
    ctx.lineWidth = 2;
    ctx.strokeStyle = AI_VIOLET;
    ctx.fillStyle = withAlpha(AI_VIOLET, 0.06);
    ctx.fillRect(x, y, w, h);
    ctx.strokeRect(x, y, w, h);
    ctx.restore();
  }
}

/** The rail entry of the tool (K, with the measuring tools). */
export function aiMeasureToolEntry(tool: AiMeasureTool): ToolEntry {
  return { name: tool.name, label: 'tool.aiMeasure', key: 'K', icon: ScanSearch, section: 'measure', create: () => tool };
}
