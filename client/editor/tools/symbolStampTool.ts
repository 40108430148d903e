// Symbol stamp: armed with one symbol, each press places it centred on the press, at its nominal
// size on a calibrated page and 60 screen px square otherwise.
import type { Point } from '../annotations/annotation';
import { createAnnotation } from '../annotations/newAnnotation';
import type { CanvasTool, ToolContext } from '../canvas/tool';
import { boxCorners } from './boxDragTool';
import type { KsSymbol } from './symbols';
import { screenPoint } from './toolInput';
import { uiText } from '../../core/i18n/i18n';

export const UNCALIBRATED_SYMBOL_PX = 60;

export class SymbolStampTool implements CanvasTool {
  readonly name = 'symbol-stamp';
  readonly cursor = 'copy' as const;
  private symbol: KsSymbol | null = null;
  private hover: Point | null = null;
  /** Page units per millimetre of the current page's calibration, when it has one. */
  pdfPointsPerMm: () => number | null = () => null;

  arm(symbol: KsSymbol, context: Pick<ToolContext, 'onStatusHint'>): void {
    this.symbol = symbol;
    context.onStatusHint(uiText('editor.symbolArmed', { name: symbol.name }));
  }

  armed(): KsSymbol | null {
    return this.symbol;
  }

  reset(): void {
    this.hover = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    const symbol = this.symbol;
    if (!symbol) return;
    const centre = context.screenToPdf(screenPoint(event, context.canvas));
    const { width, height } = this.size(symbol, context);
    const a = { x: centre.x - width / 2, y: centre.y - height / 2 };
    const b = { x: centre.x + width / 2, y: centre.y + height / 2 };
    context.onAnnotationAdd(
      createAnnotation({
        type: 'rect',
        source: 'user',
        status: 'active',
        pageIndex: 0,
        geometry: { type: 'rect', points: boxCorners(a, b) },
        style: { strokeColor: '#3B82F6', strokeWidth: 1 },
        label: symbol.name,
        payload: { kind: 'ks-symbol', symbolId: symbol.id, svgBody: symbol.svgBody, name: symbol.name },
      }),
    );
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    this.hover = context.screenToPdf(screenPoint(event, context.canvas));
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D, _vp: unknown, context: ToolContext): void {
    if (!this.symbol || !this.hover) return;
    const { width, height } = this.size(this.symbol, context);
    const zoom = context.viewport.getState().zoom;
    const c = context.pdfToScreen(this.hover);
    ctx.save();
    ctx.fillStyle = 'rgba(59,130,246,0.06)';
    ctx.strokeStyle = '#3B82F6';
    ctx.setLineDash([4, 3]);
    ctx.fillRect(c.x - (width * zoom) / 2, c.y - (height * zoom) / 2, width * zoom, height * zoom);
    ctx.strokeRect(c.x - (width * zoom) / 2, c.y - (height * zoom) / 2, width * zoom, height * zoom);
    ctx.restore();
  }

  /** The placement size in page units. */
  private size(symbol: KsSymbol, context: ToolContext): { width: number; height: number } {
    const perMm = this.pdfPointsPerMm();
    if (perMm && perMm > 0) return { width: symbol.widthMm * perMm, height: symbol.heightMm * perMm };
    const side = UNCALIBRATED_SYMBOL_PX / context.viewport.getState().zoom;
    return { width: side, height: side };
  }
}
