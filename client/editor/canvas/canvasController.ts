// The drawing canvas outside React: the page bitmap, the viewport, input (wheel, pan, pinch, keys)
// and a frame loop that redraws only when something asked for it.
import { diagnostics } from '../../core/diagnostics/diagnostics';
import type { ReviewStatusRow } from '../../core/engine/annotations';
import type { Annotation } from '../annotations/annotation';
import { CONTENT_SNAP_RADIUS, type ContentSnapper } from './contentSnapper';
import type { ContentCandidate } from '../kernels/snap';
import { drawSelectionFrames } from './drawSelection';
import { SymbolImages } from './symbolImages';
import type { DrawingDocument, PageSize } from '../documents/drawingDocument';
import { layerNameOf } from '../layers/layerModel';
import { drawAnnotations, drawPin } from './drawAnnotations';
import type { CanvasPin } from '../kernels/canvasPins';
import { PageTiles } from './pageTiles';
import { DEFAULT_THEME, type CanvasTheme } from './theme';
import type { CanvasTool, ToolContext, ToolHost } from './tool';
import {
  BUTTON_ZOOM_STEP,
  centreOn,
  clampPan,
  fitViewport,
  pageRenderScale,
  pinchViewport,
  wheelAction,
  pageToScreen,
  screenToPage,
  zoomAt,
  zoomByAtCentre,
  type PinchStart,
  type ScreenPoint,
  type Viewport,
} from './viewport';

export interface ViewInfo {
  zoom: number;
  fitZoom: number;
}

export interface CanvasCallbacks {
  onViewChange?(info: ViewInfo): void;
}

const SHADOW_BLUR = 28;
const SHADOW_OFFSET_Y = 12;
/** Pixels of a vector page's snapshot bitmap at most. */
const VECTOR_SNAPSHOT_PIXELS = 16_000_000;
/** Above this share of the view the page's shadow is not worth drawing. */
const SHADOW_MAX_RATIO = 1.5;

interface PageBitmap {
  pageIndex: number;
  surface: HTMLCanvasElement;
  scale: number;
}

export class CanvasController {
  private vp: Viewport = { zoom: 1, panX: 0, panY: 0 };
  private fitZoom = 1;
  private doc: DrawingDocument | null = null;
  private pageIndex = 0;
  private pageSize: PageSize | null = null;
  private bitmap: PageBitmap | null = null;
  private snapshot: { pageIndex: number; pixels: ImageData } | null = null;
  private annotations: readonly Annotation[] = [];
  private pins: readonly CanvasPin[] = [];
  private layerColours: ReadonlyMap<string, string> = new Map();
  private readonly layerColour = (a: Annotation): string | null => this.layerColours.get(layerNameOf(a)) ?? null;
  private selected: ReadonlySet<string> = new Set();
  private readonly symbols = new SymbolImages(() => this.redrawAll());
  /** The page and its markups at the current zoom, drawn once and copied each frame. */
  private readonly tiles = new PageTiles();
  /** Finds the drawing's ink near a screen point; set when the engine is loaded. */
  private contentSnapper: ContentSnapper | null = null;
  private reviewRows = new Map<string, ReviewStatusRow>();
  private theme: CanvasTheme = DEFAULT_THEME;
  private redrawRequested = true;
  private needsFit = false;
  private renderToken = 0;
  private frame = 0;
  private lastInfo: ViewInfo | null = null;
  private viewWidth = 0;
  private viewHeight = 0;
  private readonly pointers = new Map<number, ScreenPoint>();
  private pinch: PinchStart | null = null;
  private panLast: ScreenPoint | null = null;
  private spaceHeld = false;
  private altHeld = false;
  private panTool = false;
  private tool: CanvasTool | null = null;
  private toolHost: ToolHost | null = null;
  private readonly detach: (() => void)[] = [];

  constructor(
    private readonly canvas: HTMLCanvasElement,
    private readonly callbacks: CanvasCallbacks = {},
  ) {
    this.listen(canvas, 'wheel', (e) => this.onWheel(e as WheelEvent), { passive: false });
    this.listen(canvas, 'pointerdown', (e) => this.onPointerDown(e as PointerEvent));
    this.listen(canvas, 'pointermove', (e) => this.onPointerMove(e as PointerEvent));
    this.listen(canvas, 'pointerup', (e) => this.onPointerUp(e as PointerEvent));
    this.listen(canvas, 'pointercancel', (e) => this.onPointerUp(e as PointerEvent));
    this.listen(canvas, 'contextmenu', (e) => e.preventDefault());
    this.listen(window, 'keydown', (e) => this.onKey(e as KeyboardEvent, true));
    this.listen(window, 'keyup', (e) => this.onKey(e as KeyboardEvent, false));
    this.listen(window, 'blur', () => {
      this.spaceHeld = false;
      this.altHeld = false;
      this.updateCursor();
    });
    // Text drawn into tiles before a web font arrived would keep the fallback font.
    const fonts = globalThis.document?.fonts;
    if (fonts) this.listen(fonts, 'loadingdone', () => this.redrawAll());
    canvas.style.touchAction = 'none';
    this.updateCursor();
    this.frame = requestAnimationFrame(this.loop);
  }

  destroy(): void {
    cancelAnimationFrame(this.frame);
    for (const off of this.detach) off();
    this.renderToken++;
    this.releaseBitmap();
    this.tiles.invalidate();
  }

  /** Shows a page: fits it and renders its bitmap once (zooming only scales it). */
  setPage(doc: DrawingDocument | null, pageIndex: number): void {
    if (doc === this.doc && pageIndex === this.pageIndex) return;
    this.doc = doc;
    this.pageIndex = pageIndex;
    this.releaseBitmap();
    this.snapshot = null;
    const token = ++this.renderToken;
    this.pageSize = null;
    if (!doc) {
      this.requestRedraw();
      return;
    }
    try {
      this.pageSize = doc.getPageSize(pageIndex);
    } catch (error) {
      diagnostics().error('pdf', 'renderPage failed', { error: String(error) });
      this.requestRedraw();
      return;
    }
    this.needsFit = true;
    this.requestRedraw();
    const size = this.pageSize;
    if (!doc.paintVectors) {
      void this.render(doc, pageIndex, size, token);
      return;
    }
    // A vector page shows itself through the tiles at once; its bitmap (for the pixel snapshot)
    // is drawn after the first frame, so a large drawing does not hold that frame back.
    requestAnimationFrame(() =>
      setTimeout(() => {
        if (token === this.renderToken) void this.render(doc, pageIndex, size, token);
      }, 0),
    );
  }

  setAnnotations(annotations: readonly Annotation[]): void {
    this.annotations = annotations;
    this.tiles.setAnnotations(annotations);
    this.requestRedraw();
  }

  /** Pins drawn above the markups (inspection items, RFIs); those of the shown page appear. */
  setPins(pins: readonly CanvasPin[]): void {
    this.pins = pins;
    this.requestRedraw();
  }

  setSelection(ids: ReadonlySet<string>): void {
    this.selected = ids;
    this.requestRedraw();
  }

  setContentSnapper(snapper: ContentSnapper | null): void {
    this.contentSnapper = snapper;
  }

  /** Colours by layer name, for markups without a stroke colour of their own. */
  setLayerColours(colours: ReadonlyMap<string, string>): void {
    if (colours === this.layerColours) return;
    this.layerColours = colours;
    this.redrawAll();
  }

  setReviewStatuses(rows: readonly ReviewStatusRow[]): void {
    this.reviewRows = new Map(rows.map((row) => [row.value, row]));
    this.redrawAll();
  }

  setTheme(theme: CanvasTheme): void {
    this.theme = theme;
    this.redrawAll();
  }

  setPanTool(on: boolean): void {
    this.panTool = on;
    this.updateCursor();
  }

  /** The tool that receives presses the canvas does not take for panning; reset on change. */
  setTool(tool: CanvasTool | null): void {
    if (tool === this.tool) return;
    this.tool = tool;
    tool?.reset();
    this.updateCursor();
    this.requestRedraw();
  }

  resetTool(): void {
    this.tool?.reset();
    this.updateCursor();
    this.requestRedraw();
  }

  setToolHost(host: ToolHost | null): void {
    this.toolHost = host;
  }

  zoomIn(step = BUTTON_ZOOM_STEP): void {
    this.setViewport(zoomByAtCentre(this.vp, step, this.viewSize()));
  }

  zoomOut(step = BUTTON_ZOOM_STEP): void {
    this.setViewport(zoomByAtCentre(this.vp, 1 / step, this.viewSize()));
  }

  zoomReset(): void {
    if (!this.pageSize) return;
    this.fit(this.pageSize);
  }

  centerOn(point: ScreenPoint): void {
    // A page just shown is fitted first, so the next frame's fit does not undo the centring.
    if (this.needsFit && this.pageSize) this.fit(this.pageSize);
    this.setViewport(centreOn(this.vp, point, this.viewSize()));
  }

  viewport(): Viewport {
    return { ...this.vp };
  }

  /** The page's RGBA pixels at `pageRenderScale`, when the snapshot could be taken. */
  getPageImageData(): ImageData | null {
    return this.snapshot?.pageIndex === this.pageIndex ? this.snapshot.pixels : null;
  }

  get pageRenderScale(): number {
    return this.bitmap?.scale ?? 0;
  }

  requestRedraw(): void {
    this.redrawRequested = true;
  }

  /** Redraws the page and every markup, not only what changed. */
  private redrawAll(): void {
    this.tiles.invalidate();
    this.requestRedraw();
  }

  private async render(doc: DrawingDocument, pageIndex: number, size: PageSize, token: number): Promise<void> {
    // A vector page is shown by its tiles; its bitmap serves only the pixel snapshot (automatic
    // fill), so it is kept smaller, which also keeps a large drawing from holding the thread long.
    const full = pageRenderScale(window.devicePixelRatio || 1, size);
    const scale = doc.paintVectors ? Math.min(full, Math.sqrt(VECTOR_SNAPSHOT_PIXELS / Math.max(1, size.width * size.height))) : full;
    const surface = document.createElement('canvas');
    try {
      await doc.renderPage(pageIndex, surface, { scale });
    } catch (error) {
      if (token === this.renderToken) {
        diagnostics().error('pdf', 'renderPage failed', { error: error instanceof Error ? error.message : String(error) });
      }
      return;
    }
    if (token !== this.renderToken) {
      surface.width = 0;
      surface.height = 0;
      return;
    }
    try {
      const pixels = surface.getContext('2d')!.getImageData(0, 0, surface.width, surface.height);
      this.snapshot = { pageIndex, pixels };
    } catch {
      this.snapshot = null;
      diagnostics().warn('pdf', 'page ImageData snapshot failed (Dynamic Fill disabled)');
    }
    this.releaseBitmap();
    this.bitmap = { pageIndex, surface, scale };
    this.tiles.invalidate();
    this.canvas.dataset.renderScale = String(scale);
    this.canvas.dataset.renderedPage = String(pageIndex);
    this.requestRedraw();
  }

  private releaseBitmap(): void {
    if (this.bitmap) {
      this.bitmap.surface.width = 0;
      this.bitmap.surface.height = 0;
    }
    this.bitmap = null;
    this.tiles.invalidate();
    delete this.canvas.dataset.renderedPage;
  }

  private fit(size: PageSize): void {
    const view = this.viewSize();
    if (view.width <= 0 || view.height <= 0) {
      this.needsFit = true;
      return;
    }
    this.needsFit = false;
    this.vp = fitViewport(view, size);
    this.fitZoom = this.vp.zoom;
    diagnostics().verboseInfo('zoom', 'fit-to-container', { zoom: this.vp.zoom });
    this.requestRedraw();
  }

  private setViewport(vp: Viewport): void {
    this.vp = vp;
    this.requestRedraw();
  }

  private viewSize(): { width: number; height: number } {
    return { width: this.canvas.clientWidth, height: this.canvas.clientHeight };
  }

  private readonly loop = () => {
    this.frame = requestAnimationFrame(this.loop);
    const ratio = window.devicePixelRatio || 1;
    const width = this.canvas.clientWidth;
    const height = this.canvas.clientHeight;
    const backingWidth = Math.max(1, Math.round(width * ratio));
    const backingHeight = Math.max(1, Math.round(height * ratio));
    if (this.canvas.width !== backingWidth || this.canvas.height !== backingHeight || width !== this.viewWidth || height !== this.viewHeight) {
      this.canvas.width = backingWidth;
      this.canvas.height = backingHeight;
      this.viewWidth = width;
      this.viewHeight = height;
      this.requestRedraw();
    }
    if (this.needsFit && this.pageSize) this.fit(this.pageSize);
    this.reportView();
    if (!this.redrawRequested) return;
    this.redrawRequested = false;
    const started = performance.now();
    this.draw(ratio);
    // Read by the frame-time benchmark and support tooling.
    this.canvas.dataset.drawMs = (performance.now() - started).toFixed(2);
  };

  private reportView(): void {
    const info = { zoom: this.vp.zoom, fitZoom: this.fitZoom };
    if (this.lastInfo && this.lastInfo.zoom === info.zoom && this.lastInfo.fitZoom === info.fitZoom) return;
    this.lastInfo = info;
    this.canvas.dataset.zoom = String(info.zoom);
    this.callbacks.onViewChange?.(info);
  }

  private draw(ratio: number): void {
    const ctx = this.canvas.getContext('2d');
    if (!ctx) return;
    const view = this.viewSize();
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.fillStyle = this.theme.canvasBg;
    ctx.fillRect(0, 0, view.width, view.height);
    const size = this.pageSize;
    if (!size) return;
    this.vp = clampPan(this.vp, view, size);
    const { zoom, panX, panY } = this.vp;
    this.canvas.dataset.pan = `${Math.round(panX)},${Math.round(panY)}`;
    this.canvas.dataset.pageSize = `${size.width},${size.height}`;
    const w = size.width * zoom;
    const h = size.height * zoom;
    ctx.save();
    if (w <= view.width * SHADOW_MAX_RATIO && h <= view.height * SHADOW_MAX_RATIO) {
      ctx.shadowColor = this.theme.paperShadow;
      ctx.shadowBlur = SHADOW_BLUR;
      ctx.shadowOffsetY = SHADOW_OFFSET_Y;
    }
    ctx.fillStyle = this.theme.paper;
    ctx.fillRect(panX, panY, w, h);
    ctx.restore();
    const page = this.bitmap?.pageIndex === this.pageIndex ? this.bitmap.surface : null;
    if (this.canvas.dataset.directDraw === undefined) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      const scene = {
        page: page && { surface: page, width: page.width, height: page.height },
        vector: this.doc?.paintVectors ?? null,
        pageSize: size,
        reviews: this.reviewRows,
        theme: this.theme,
        symbols: this.symbols,
        layerColour: this.layerColour,
      };
      const { pending } = this.tiles.composite(ctx, this.vp, ratio, view, scene);
      if (pending) this.requestRedraw();
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    } else {
      this.drawDirect(ctx, page, view);
    }
    drawSelectionFrames(ctx, this.annotations, this.selected, this.vp, this.theme);
    for (const pin of this.pins) {
      if (pin.pageIndex === this.pageIndex) drawPin(ctx, pageToScreen(this.vp, pin), pin.colour, pin.text);
    }
    this.tool?.onDrawOverlay?.(ctx, { ...this.vp }, this.toolContext());
  }

  /**
   * The page and every markup straight onto the canvas, as every frame did before the tiles; kept
   * for the frame benchmark's comparison (the canvas's data-direct-draw attribute selects it).
   */
  private drawDirect(ctx: CanvasRenderingContext2D, page: HTMLCanvasElement | null, view: { width: number; height: number }): void {
    const { zoom, panX, panY } = this.vp;
    const w = this.pageSize!.width * zoom;
    const h = this.pageSize!.height * zoom;
    const ratio = window.devicePixelRatio || 1;
    if (this.doc?.paintVectors) {
      const z = zoom * ratio;
      this.doc.paintVectors(
        ctx,
        { a: z, b: 0, c: 0, d: z, e: panX * ratio, f: panY * ratio },
        { minX: 0, minY: 0, maxX: view.width * ratio, maxY: view.height * ratio },
        ratio,
      );
    } else if (page) {
      ctx.imageSmoothingEnabled = true;
      ctx.drawImage(page, panX, panY, w, h);
    }
    ctx.strokeStyle = this.theme.paperEdge;
    ctx.lineWidth = 1;
    ctx.strokeRect(panX + 0.5, panY + 0.5, w - 1, h - 1);
    drawAnnotations(ctx, this.annotations, this.vp, this.reviewRows, { theme: this.theme, symbols: this.symbols, layerColour: this.layerColour, view });
  }

  private point(e: { clientX: number; clientY: number }): ScreenPoint {
    const rect = this.canvas.getBoundingClientRect();
    return { x: e.clientX - rect.left, y: e.clientY - rect.top };
  }

  private onWheel(e: WheelEvent): void {
    e.preventDefault();
    const action = wheelAction(e);
    if (action.kind === 'zoom') {
      this.setViewport(zoomAt(this.vp, this.vp.zoom * action.factor, this.point(e)));
      diagnostics().verboseInfo('zoom', action.reason, { zoom: this.vp.zoom });
    } else {
      this.setViewport({ ...this.vp, panX: this.vp.panX + action.dx, panY: this.vp.panY + action.dy });
    }
  }

  private onPointerDown(e: PointerEvent): void {
    const p = this.point(e);
    this.pointers.set(e.pointerId, p);
    this.requestRedraw();
    if (this.pointers.size === 2) {
      const [a, b] = [...this.pointers.values()] as [ScreenPoint, ScreenPoint];
      this.pinch = { distance: Math.hypot(a.x - b.x, a.y - b.y), midpoint: mid(a, b), viewport: { ...this.vp } };
      this.panLast = null;
      return;
    }
    if (this.pointers.size !== 1) return;
    const wantsPan = this.panTool || e.button === 1 || this.spaceHeld || (e.button === 0 && e.altKey);
    if (wantsPan) {
      e.preventDefault();
      this.panLast = p;
      this.canvas.setPointerCapture?.(e.pointerId);
      this.canvas.style.cursor = 'grabbing';
      return;
    }
    if (e.button === 0) this.tool?.onPointerDown?.(e, this.toolContext());
  }

  private onPointerMove(e: PointerEvent): void {
    this.altHeld = e.altKey;
    this.requestRedraw();
    if (!this.pointers.has(e.pointerId)) {
      // Hover: tools follow the pointer between presses (previews, snapping).
      this.tool?.onPointerMove?.(e, this.toolContext());
      return;
    }
    const p = this.point(e);
    this.pointers.set(e.pointerId, p);
    if (this.pinch && this.pointers.size >= 2) {
      const [a, b] = [...this.pointers.values()] as [ScreenPoint, ScreenPoint];
      this.setViewport(pinchViewport(this.pinch, Math.hypot(a.x - b.x, a.y - b.y), mid(a, b)));
      return;
    }
    if (this.panLast) {
      this.setViewport({ ...this.vp, panX: this.vp.panX + p.x - this.panLast.x, panY: this.vp.panY + p.y - this.panLast.y });
      this.panLast = p;
      return;
    }
    this.tool?.onPointerMove?.(e, this.toolContext());
  }

  private onPointerUp(e: PointerEvent): void {
    this.pointers.delete(e.pointerId);
    if (this.canvas.hasPointerCapture?.(e.pointerId)) this.canvas.releasePointerCapture(e.pointerId);
    const pinching = this.pinch !== null;
    if (this.pointers.size < 2) this.pinch = null;
    if (this.panLast) {
      if (this.pointers.size === 0) {
        this.panLast = null;
        this.updateCursor();
      }
    } else if (!pinching) {
      this.tool?.onPointerUp?.(e, this.toolContext());
    }
    this.requestRedraw();
  }

  private onKey(e: KeyboardEvent, down: boolean): void {
    this.altHeld = e.altKey;
    if (e.code !== 'Space') return;
    const target = e.target as HTMLElement | null;
    if (target && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName))) return;
    e.preventDefault();
    this.spaceHeld = down;
    if (!down) this.panLast = this.pointers.size > 0 ? this.panLast : null;
    this.updateCursor();
  }

  private updateCursor(): void {
    if (this.panLast) return;
    this.canvas.style.cursor = this.panTool || this.spaceHeld ? 'grab' : (this.tool?.cursor ?? 'default');
  }

  private toolContext(): ToolContext {
    const ctx = this.canvas.getContext('2d')!;
    const host = this.toolHost;
    const size = this.pageSize;
    return {
      canvas: this.canvas,
      ctx,
      viewport: { getState: () => ({ ...this.vp }) },
      pageSize: size,
      screenToPdf: (point) => screenToPage(this.vp, point),
      pdfToScreen: (point) => pageToScreen(this.vp, point),
      getPageScreenRect: () => (size ? { x: this.vp.panX, y: this.vp.panY, width: size.width * this.vp.zoom, height: size.height * this.vp.zoom } : null),
      onAnnotationAdd: (annotation) => host?.onAnnotationAdd(annotation),
      onAnnotationsMove: (ids, dx, dy) => host?.onAnnotationsMove(ids, dx, dy),
      onSelect: (ids, additive) => host?.onSelect(ids, additive),
      getSelectedIds: () => host?.getSelectedIds() ?? new Set(),
      getAnnotations: () => host?.getAnnotations() ?? [],
      getSelectableAnnotations: () => host?.getSelectableAnnotations() ?? [],
      getReviewLooks: () => this.reviewRows,
      onTextInput: (client, page, fontSize) => host?.onTextInput(client, page, fontSize),
      onCalloutInput: (client, tip, tl, br, fontSize, zoom) => host?.onCalloutInput(client, tip, tl, br, fontSize, zoom),
      onUpdateCalloutTip: (id, tip) => host?.onUpdateCalloutTip(id, tip),
      onUpdateCalloutBox: (id, tl, br) => host?.onUpdateCalloutBox(id, tl, br),
      getStylePreset: () => host?.getStylePreset() ?? null,
      getContentSnap: () => ({ enabled: Boolean(host?.contentSnapEnabled()) && !this.altHeld, threshold: 128 }),
      findContentSnap: (screen) => {
        const vector = this.vectorSnap(screen);
        if (vector !== undefined) return vector;
        const pixels = this.getPageImageData();
        if (!this.contentSnapper || !pixels || this.altHeld || !host?.contentSnapEnabled()) return null;
        return this.contentSnapper(screen, { vp: this.vp, pixels, scale: this.pageRenderScale, threshold: 128 });
      },
      getPageImageData: () => this.getPageImageData(),
      pageRenderScale: this.pageRenderScale,
      onStatusHint: (text) => host?.onStatusHint(text),
    };
  }

  /**
   * Snapping to a vector page's own vertices (undefined when the page has none to offer, so
   * that the pixel search runs instead).
   */
  private vectorSnap(screen: ScreenPoint): ContentCandidate | null | undefined {
    const doc = this.doc;
    if (!doc?.snapPoint) return undefined;
    if (this.altHeld || !this.toolHost?.contentSnapEnabled()) return null;
    const hit = doc.snapPoint(screenToPage(this.vp, screen), CONTENT_SNAP_RADIUS / this.vp.zoom);
    if (!hit) return null;
    const point = pageToScreen(this.vp, hit);
    return { point, kind: hit.kind, distance: Math.hypot(point.x - screen.x, point.y - screen.y) };
  }

  private listen(target: EventTarget, type: string, handler: (event: Event) => void, options?: AddEventListenerOptions): void {
    target.addEventListener(type, handler, options);
    this.detach.push(() => target.removeEventListener(type, handler, options));
  }
}

function mid(a: ScreenPoint, b: ScreenPoint): ScreenPoint {
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
}
