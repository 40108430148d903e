// Count: each primary click places a numbered marker of the active category (no snapping, no
// calibration needed). The ordinal is the category's marker count plus one.
import type { Point } from '../../editor/annotations/annotation';
import type { CanvasTool, ToolContext } from '../../editor/canvas/tool';
import { screenPoint } from '../../editor/tools/toolInput';
import { DEFAULT_COUNT_NAME, countAnnotation, markersOf } from './measurementRecords';
import type { MeasureToolHost } from './measureToolHost';
import { paletteById } from './palette';
import { uiText } from '../../core/i18n/i18n';

export class CountTool implements CanvasTool {
  readonly name = 'measure-count';
  readonly cursor = 'copy' as const;
  private hover: Point | null = null;

  constructor(private readonly host: MeasureToolHost) {}

  reset(): void {
    this.hover = null;
  }

  private category(): { name: string; colour: string } {
    const category = this.host.countCategory();
    return { name: category.name.trim() || DEFAULT_COUNT_NAME, colour: paletteById(category.colorId).stroke };
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    if (event.button !== 0) return;
    const { name, colour } = this.category();
    const at = context.screenToPdf(screenPoint(event, context.canvas));
    const ordinal = markersOf(context.getAnnotations(), name) + 1;
    context.onAnnotationAdd(countAnnotation(at, name, ordinal, colour));
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    this.hover = screenPoint(event, context.canvas);
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    if (!this.hover) return;
    const { name, colour } = this.category();
    const text = uiText('measure.countStatus', { name, n: markersOf(context.getAnnotations(), name) });
    ctx.save();
    ctx.font = '600 12px system-ui, sans-serif';
    const width = ctx.measureText(text).width + 30;
    const x = this.hover.x + 16;
    const y = this.hover.y - 28;
    ctx.shadowColor = 'rgba(0,0,0,0.2)';
    ctx.shadowBlur = 6;
    ctx.shadowOffsetY = 1;
    ctx.fillStyle = colour;
    ctx.beginPath();
    ctx.roundRect(x, y, width, 22, 11);
    ctx.fill();
    ctx.shadowColor = 'transparent';
    ctx.fillStyle = '#ffffff';
    ctx.beginPath();
    ctx.arc(x + 11, y + 11, 4, 0, Math.PI * 2);
    ctx.fill();
    ctx.textBaseline = 'middle';
    ctx.fillText(text, x + 20, y + 11);
    ctx.restore();
  }
}
