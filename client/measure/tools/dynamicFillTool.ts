// Automatic fill: a click inside an enclosed white region of the rendered page measures that
// region as an area. The page bitmap is copied into the engine once per rendered page.
import { diagnostics } from '../../core/diagnostics/diagnostics';
import type { FillResult, FillSnapshot, FillStatus } from '../../core/engine/measure';
import type { Point } from '../../editor/annotations/annotation';
import type { CanvasTool, ToolContext } from '../../editor/canvas/tool';
import { screenPoint } from '../../editor/tools/toolInput';
import { DEFAULT_THICKNESS_M, areaAnnotation } from './measurementRecords';
import type { MeasureToolHost } from './measureToolHost';
import { areaColour } from './palette';
import { uiText } from '../../core/i18n/i18n';
import type { TextKey } from '../../core/i18n/ko';

export const FILL_THRESHOLD_MIN = 40;
export const FILL_THRESHOLD_MAX = 220;

export const FILL_MESSAGES: Record<Exclude<FillStatus, 'filled'>, TextKey> = {
  noImage: 'measure.fillNoImage',
  seedOutside: 'measure.fillSeedOutside',
  seedOnBoundary: 'measure.fillSeedOnBoundary',
  openRegion: 'measure.fillOpenRegion',
  regionTooLarge: 'measure.fillTooLarge',
  regionTooSmall: 'measure.fillTooSmall',
};

/** The tool keeps the threshold inside 1…254 whatever the slider sends. */
export function clampThreshold(value: number): number {
  return Number.isFinite(value) ? Math.min(254, Math.max(1, Math.round(value))) : 128;
}

export class DynamicFillTool implements CanvasTool {
  readonly name = 'dynamic-fill';
  readonly cursor = 'crosshair' as const;
  private hover: Point | null = null;
  private snapshot: { source: ImageData; held: FillSnapshot } | null = null;

  constructor(private readonly host: MeasureToolHost) {}

  /** Also frees the page copy held in the engine. */
  reset(): void {
    this.hover = null;
    this.snapshot?.held.dispose();
    this.snapshot = null;
  }

  onPointerDown(event: PointerEvent, context: ToolContext): void {
    if (event.button !== 0) return;
    const calibration = this.host.calibration();
    if (!calibration) {
      this.host.onCalibrationNeeded();
      return;
    }
    const engine = this.host.engine();
    if (!engine) return;
    const image = context.getPageImageData();
    const scale = context.pageRenderScale;
    if (!image || !(scale > 0)) {
      context.onStatusHint(uiText(FILL_MESSAGES.noImage));
      return;
    }
    const seed = context.screenToPdf(screenPoint(event, context.canvas));
    let result: FillResult;
    try {
      if (this.snapshot?.source !== image) {
        this.snapshot?.held.dispose();
        this.snapshot = null;
        this.snapshot = { source: image, held: engine.createFillSnapshot(image) };
      }
      result = this.snapshot.held.fill(seed, scale, clampThreshold(this.host.fillThreshold()));
    } catch (error) {
      // An oversized bitmap or an engine out of memory: the click measures nothing.
      diagnostics().error('measure', 'automatic fill failed', { error: error instanceof Error ? error.message : String(error) });
      context.onStatusHint(uiText('measure.fillFailed', { error: error instanceof Error ? error.message : String(error) }));
      return;
    }
    if (result.status !== 'filled') {
      context.onStatusHint(uiText(FILL_MESSAGES[result.status]));
      return;
    }
    const area = engine.measureArea(result.polygon, calibration, 'sqm', DEFAULT_THICKNESS_M);
    if (!area) return;
    context.onAnnotationAdd(areaAnnotation(result.polygon, area, areaColour(context.getAnnotations())));
    context.onStatusHint(uiText('measure.fillDone', { value: area.displayValue }));
  }

  onPointerMove(event: PointerEvent, context: ToolContext): void {
    this.hover = screenPoint(event, context.canvas);
  }

  onDrawOverlay(ctx: CanvasRenderingContext2D): void {
    if (!this.hover) return;
    const { x, y } = this.hover;
    ctx.save();
    ctx.setLineDash([]);
    ctx.strokeStyle = '#2563EB';
    ctx.lineWidth = 1.5;
    ctx.fillStyle = 'rgba(37,99,235,0.12)';
    ctx.beginPath();
    ctx.arc(x, y, 9, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
    ctx.beginPath();
    for (const [dx, dy] of [
      [1, 0],
      [-1, 0],
      [0, 1],
      [0, -1],
    ] as const) {
      ctx.moveTo(x + dx * 4, y + dy * 4);
      ctx.lineTo(x + dx * 13, y + dy * 13);
    }
    ctx.stroke();
    ctx.restore();
  }
}
