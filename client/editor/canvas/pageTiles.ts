// The page and its markups as square bitmap tiles at the current zoom, so that a frame copies
// tiles instead of drawing the page and every markup again. A tile is drawn once and kept until
// something in it changes: the markups it shows (found from the new list by identity, since the
// store replaces a record on every change), the page bitmap, the theme, review looks, fonts or
// the zoom. Tiles are drawn a few per frame within a time budget; until a tile is ready, the
// previous zoom's tiles stand in for it, scaled.
//
// Tiles live in device pixels relative to the page's top-left corner. The sub-pixel part of the
// page's position is drawn into the tiles, so that panning by whole pixels reuses them and the
// picture is the same as drawing straight onto the canvas, pixel for pixel.
import type { Annotation } from '../annotations/annotation';
import type { VectorPaint } from '../documents/drawingDocument';
import type { ReviewLook } from '../kernels/markupColours';
import type { Box } from '../kernels/planeGeometry';
import { drawAnnotations, markupReach } from './drawAnnotations';
import { MarkupIndex } from './markupIndex';
import type { SymbolImages } from './symbolImages';
import type { CanvasTheme } from './theme';
import type { Viewport } from './viewport';

/** Tile side in device pixels: small enough that a tile full of markups fits in a frame's budget. */
export const TILE_SIZE = 256;
/** Drawing time per frame after which the remaining tiles wait for the next frame. */
const TILE_BUDGET_MS = 8;
/** Device pixels by which the page's position may differ from what its tiles were drawn for. */
const SUBPIXEL_TOLERANCE = 1e-3;
/** Tiles kept over both sets, at least, or twice those in view (256 KB each). */
const MIN_KEPT_TILES = 96;
/** More changed markups than this redraw every tile rather than finding theirs. */
const MAX_TRACKED_CHANGES = 256;

/** The rendered page: its bitmap is stretched over the whole page, as its size was rounded. */
export interface PageLayer {
  surface: CanvasImageSource;
  width: number;
  height: number;
}

export interface TileScene {
  page: PageLayer | null;
  /** A vector page draws itself into each tile at the tile's zoom instead of the bitmap. */
  vector?: VectorPaint | null;
  pageSize: { width: number; height: number };
  reviews: ReadonlyMap<string, ReviewLook>;
  theme: CanvasTheme;
  symbols: SymbolImages;
  layerColour?: (a: Annotation) => string | null;
}

interface TileSet {
  zoom: number;
  ratio: number;
  /** Sub-pixel offset of the page's corner, drawn into every tile. */
  fx: number;
  fy: number;
  /** The page corner's device position when the set was last shown. */
  originX: number;
  originY: number;
  tiles: Map<string, HTMLCanvasElement>;
}

export interface CompositeResult {
  /** Tiles left undrawn for lack of time: ask for another frame. */
  pending: boolean;
}

export class PageTiles {
  private annotations: readonly Annotation[] = [];
  private index: MarkupIndex | null = null;
  private current: TileSet | null = null;
  private previous: TileSet | null = null;
  private readonly spare: HTMLCanvasElement[] = [];

  /** Takes a new markup list and forgets the tiles its changes touch. */
  setAnnotations(next: readonly Annotation[]): void {
    const before = this.annotations;
    this.annotations = next;
    this.index = null;
    if (!this.current && !this.previous) return;
    const changed = changedMarkups(before, next);
    if (changed === null || changed.length > MAX_TRACKED_CHANGES) {
      this.invalidate();
      return;
    }
    if (changed.length === 0) return;
    this.dropSet(this.previous);
    this.previous = null;
    const set = this.current;
    if (!set) return;
    const local = new MarkupIndex(changed, markupReach);
    for (const [key, tile] of [...set.tiles]) {
      if (local.query(tileBox(set, key), set.zoom).length === 0) continue;
      set.tiles.delete(key);
      this.release(tile);
    }
  }

  /** Forgets every tile (the page bitmap, theme, review looks or fonts changed). */
  invalidate(): void {
    this.dropSet(this.current);
    this.dropSet(this.previous);
    this.current = null;
    this.previous = null;
  }

  /**
   * Copies the tiles that cover the view onto `ctx` (identity transform), drawing missing ones
   * while the budget lasts and covering the rest with the previous zoom's tiles.
   */
  composite(ctx: CanvasRenderingContext2D, vp: Viewport, ratio: number, view: { width: number; height: number }, scene: TileScene): CompositeResult {
    const originX = vp.panX * ratio;
    const originY = vp.panY * ratio;
    let set = this.current;
    // A pan by whole pixels keeps the sub-pixel part but for rounding noise in the arithmetic.
    const sameFraction = (fraction: number, origin: number) => {
      const d = Math.abs(origin - Math.floor(origin) - fraction);
      return Math.min(d, 1 - d) < SUBPIXEL_TOLERANCE;
    };
    if (!set || set.zoom !== vp.zoom || set.ratio !== ratio || !sameFraction(set.fx, originX) || !sameFraction(set.fy, originY)) {
      if (set && set.tiles.size > 0 && set.ratio === ratio) {
        this.dropSet(this.previous);
        this.previous = set;
      }
      set = { zoom: vp.zoom, ratio, fx: originX - Math.floor(originX), fy: originY - Math.floor(originY), originX, originY, tiles: new Map() };
      this.current = set;
    }
    set.originX = originX;
    set.originY = originY;
    // The whole pixel where the tiles' page corner, drawn at its sub-pixel part, lands.
    const baseX = Math.round(originX - set.fx);
    const baseY = Math.round(originY - set.fy);
    const i0 = Math.floor(-baseX / TILE_SIZE);
    const i1 = Math.floor((view.width * ratio - 1 - baseX) / TILE_SIZE);
    const j0 = Math.floor(-baseY / TILE_SIZE);
    const j1 = Math.floor((view.height * ratio - 1 - baseY) / TILE_SIZE);
    const started = performance.now();
    let pending = false;
    const missing: [number, number][] = [];
    for (let j = j0; j <= j1; j += 1) {
      for (let i = i0; i <= i1; i += 1) {
        const key = `${i},${j}`;
        let tile = set.tiles.get(key);
        if (!tile && performance.now() - started < TILE_BUDGET_MS) {
          tile = this.drawTile(set, i, j, scene);
          set.tiles.set(key, tile);
        }
        if (tile) ctx.drawImage(tile, baseX + i * TILE_SIZE, baseY + j * TILE_SIZE);
        else {
          pending = true;
          missing.push([i, j]);
        }
      }
    }
    if (missing.length > 0 && this.previous) this.standIn(ctx, set, this.previous, missing);
    this.trim(set, i0, i1, j0, j1);
    return { pending };
  }

  private markupIndex(): MarkupIndex {
    this.index ??= new MarkupIndex(this.annotations, markupReach);
    return this.index;
  }

  private drawTile(set: TileSet, i: number, j: number, scene: TileScene): HTMLCanvasElement {
    const tile = this.spare.pop() ?? document.createElement('canvas');
    tile.width = TILE_SIZE;
    tile.height = TILE_SIZE;
    const ctx = tile.getContext('2d')!;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, TILE_SIZE, TILE_SIZE);
    // Page coordinates times the zoom land on logical pixels from the page's corner.
    ctx.setTransform(set.ratio, 0, 0, set.ratio, set.fx - i * TILE_SIZE, set.fy - j * TILE_SIZE);
    const box = tileBox(set, `${i},${j}`);
    const { page, pageSize, theme } = scene;
    const w = pageSize.width * set.zoom;
    const h = pageSize.height * set.zoom;
    if (scene.vector) {
      const z = set.ratio * set.zoom;
      scene.vector(
        ctx,
        { a: z, b: 0, c: 0, d: z, e: set.fx - i * TILE_SIZE, f: set.fy - j * TILE_SIZE },
        { minX: 0, minY: 0, maxX: TILE_SIZE, maxY: TILE_SIZE },
        set.ratio,
      );
    } else if (page) {
      drawPagePart(ctx, page, box, w, h);
    }
    ctx.strokeStyle = theme.paperEdge;
    ctx.lineWidth = 1;
    ctx.strokeRect(0.5, 0.5, w - 1, h - 1);
    const markups = this.markupIndex().query(box, set.zoom);
    drawAnnotations(ctx, markups, { zoom: set.zoom, panX: 0, panY: 0 }, scene.reviews, {
      theme,
      symbols: scene.symbols,
      ...(scene.layerColour ? { layerColour: scene.layerColour } : {}),
    });
    return tile;
  }

  /** Covers missing tiles with the older set, scaled to the current zoom. */
  private standIn(ctx: CanvasRenderingContext2D, set: TileSet, old: TileSet, missing: readonly [number, number][]): void {
    const k = set.zoom / old.zoom;
    ctx.save();
    ctx.beginPath();
    for (const [i, j] of missing) {
      ctx.rect(Math.round(set.originX - set.fx) + i * TILE_SIZE, Math.round(set.originY - set.fy) + j * TILE_SIZE, TILE_SIZE, TILE_SIZE);
    }
    ctx.clip();
    ctx.imageSmoothingEnabled = true;
    for (const [key, tile] of old.tiles) {
      const [i, j] = key.split(',').map(Number) as [number, number];
      const x = set.originX + (i * TILE_SIZE - old.fx) * k;
      const y = set.originY + (j * TILE_SIZE - old.fy) * k;
      ctx.drawImage(tile, x, y, TILE_SIZE * k, TILE_SIZE * k);
    }
    ctx.restore();
  }

  /** Keeps the tile count bounded, dropping the older set first, then tiles far from the view. */
  private trim(set: TileSet, i0: number, i1: number, j0: number, j1: number): void {
    const kept = Math.max(MIN_KEPT_TILES, 2 * (i1 - i0 + 1) * (j1 - j0 + 1));
    const count = () => set.tiles.size + (this.previous?.tiles.size ?? 0);
    if (count() <= kept) return;
    this.dropSet(this.previous);
    this.previous = null;
    if (count() <= kept) return;
    const distance = (key: string) => {
      const [i, j] = key.split(',').map(Number) as [number, number];
      return Math.max(i0 - i, i - i1, 0) + Math.max(j0 - j, j - j1, 0);
    };
    const far = [...set.tiles.keys()].sort((a, b) => distance(b) - distance(a));
    for (const key of far) {
      if (set.tiles.size <= kept || distance(key) === 0) break;
      this.release(set.tiles.get(key)!);
      set.tiles.delete(key);
    }
  }

  private dropSet(set: TileSet | null): void {
    if (!set) return;
    for (const tile of set.tiles.values()) this.release(tile);
    set.tiles.clear();
  }

  private release(tile: HTMLCanvasElement): void {
    if (this.spare.length < 8) this.spare.push(tile);
    else {
      tile.width = 0;
      tile.height = 0;
    }
  }
}

/** The part of the screen a tile shows, in logical pixels from the page's corner. */
function tileBox(set: TileSet, key: string): Box {
  const [i, j] = key.split(',').map(Number) as [number, number];
  return {
    x: (i * TILE_SIZE - set.fx) / set.ratio,
    y: (j * TILE_SIZE - set.fy) / set.ratio,
    width: TILE_SIZE / set.ratio,
    height: TILE_SIZE / set.ratio,
  };
}

/** The page bitmap's part under `box`, scaled to the zoom. */
function drawPagePart(ctx: CanvasRenderingContext2D, page: PageLayer, box: Box, w: number, h: number): void {
  const x0 = Math.max(0, box.x);
  const y0 = Math.max(0, box.y);
  const x1 = Math.min(w, box.x + box.width);
  const y1 = Math.min(h, box.y + box.height);
  if (x1 <= x0 || y1 <= y0) return;
  // Logical pixels to bitmap pixels.
  const sx = page.width / w;
  const sy = page.height / h;
  ctx.imageSmoothingEnabled = true;
  ctx.drawImage(page.surface, x0 * sx, y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy, x0, y0, x1 - x0, y1 - y0);
}

/**
 * The markups of `before` or `next` that differ (added, removed or replaced), or null when the
 * drawing order of the unchanged ones moved.
 */
export function changedMarkups(before: readonly Annotation[], next: readonly Annotation[]): Annotation[] | null {
  if (before === next) return [];
  const position = new Map<Annotation, number>();
  before.forEach((a, i) => position.set(a, i));
  const changed: Annotation[] = [];
  let last = -1;
  for (const a of next) {
    const at = position.get(a);
    if (at === undefined) {
      changed.push(a);
      continue;
    }
    if (at < last) return null;
    last = at;
    position.delete(a);
  }
  for (const a of position.keys()) changed.push(a);
  return changed;
}
