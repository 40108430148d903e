// Layers as plain values: reading the stored list, the displayed list (stored layers, then one
// automatic layer per name the markups use), and each layer operation as a plan — the next stored
// list, and for rename and remove the markup layer names to rewrite. Nothing here touches the store
// or the preferences.
import { BASE_LAYER } from '../annotations/annotation';
import { paletteEntry } from '../kernels/palette';

export interface Layer {
  id: string;
  name: string;
  color: string;
  visible: boolean;
  locked: boolean;
  order: number;
}

export const DEFAULT_LAYER_COLOUR = '#475569';
const AUTO_PREFIX = 'auto_';
const COLOUR = /^#[0-9a-fA-F]{6}$/;

let layerCounter = 0;

/** "layer_" + base-36 milliseconds + "_" + a counter. */
export function newLayerId(now: number = Date.now()): string {
  layerCounter += 1;
  return `layer_${now.toString(36)}_${layerCounter}`;
}

function baseLayer(order: number): Layer {
  return { id: newLayerId(), name: BASE_LAYER, color: DEFAULT_LAYER_COLOUR, visible: true, locked: false, order };
}

function renumber(layers: readonly Layer[]): Layer[] {
  return [...layers].sort((a, b) => a.order - b.order).map((layer, order) => ({ ...layer, order }));
}

/**
 * The stored list from its preference value: entries without a non-blank name are skipped, missing
 * members take their defaults, a list without the base layer gets it in front. Anything unreadable
 * (or empty) yields the base layer alone.
 */
export function parseStoredLayers(value: unknown, newId: () => string = newLayerId): Layer[] {
  const entries = Array.isArray(value) ? value : [];
  const layers: Layer[] = [];
  const seen = new Set<string>();
  entries.forEach((entry: unknown, position) => {
    if (!entry || typeof entry !== 'object') return;
    const raw = entry as Record<string, unknown>;
    const name = typeof raw.name === 'string' ? raw.name.trim() : '';
    // Names are unique: a second entry of a name would split its markups between two rows.
    if (!name || seen.has(name)) return;
    seen.add(name);
    layers.push({
      id: typeof raw.id === 'string' && raw.id !== '' ? raw.id : newId(),
      name,
      color: typeof raw.color === 'string' && COLOUR.test(raw.color) ? raw.color : DEFAULT_LAYER_COLOUR,
      visible: raw.visible !== false,
      locked: raw.locked === true,
      order: typeof raw.order === 'number' && Number.isFinite(raw.order) ? raw.order : position,
    });
  });
  if (layers.length === 0) return [baseLayer(0)];
  if (!seen.has(BASE_LAYER)) layers.push(baseLayer(-1));
  return renumber(layers);
}

/** h = h × 31 + code unit with 32-bit wrap, then its absolute value. */
export function nameHash(name: string): number {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = (Math.imul(h, 31) + name.charCodeAt(i)) | 0;
  return Math.abs(h);
}

/** An automatic layer's colour: stable for its name across starts. */
export function automaticColour(name: string): string {
  return paletteEntry(nameHash(name) % 12).stroke;
}

const collator = new Intl.Collator('ko');

/** The stored layers by order, then an automatic layer for every other name the markups use. */
export function displayedLayers(stored: readonly Layer[], markupLayerNames: Iterable<string>): Layer[] {
  const ordered = renumber(stored);
  const storedNames = new Set(ordered.map((layer) => layer.name));
  const extra = [...new Set(markupLayerNames)].filter((name) => name !== '' && !storedNames.has(name)).sort(collator.compare);
  return [
    ...ordered,
    ...extra.map((name, i) => ({ id: AUTO_PREFIX + name, name, color: automaticColour(name), visible: true, locked: false, order: ordered.length + i })),
  ];
}

/** The layer a markup belongs to: its trimmed layer, or the base layer. */
export function layerNameOf(markup: { layer?: string | null }): string {
  const name = markup.layer?.trim();
  return name ? name : BASE_LAYER;
}

function isStored(stored: readonly Layer[], id: string): boolean {
  return stored.some((layer) => layer.id === id);
}

/** The stored list with the displayed layer `id` in it (an automatic one is copied in last). */
function withStored(stored: readonly Layer[], displayed: readonly Layer[], id: string): Layer[] | null {
  if (isStored(stored, id)) return [...stored];
  const found = displayed.find((layer) => layer.id === id);
  return found ? [...stored, { ...found, order: stored.length }] : null;
}

/** Add: a stored name is left alone, an automatic one is stored, otherwise a new layer is made. */
export function addLayerPlan(
  stored: readonly Layer[],
  displayed: readonly Layer[],
  rawName: string | undefined,
  newId: () => string = newLayerId,
): { stored: Layer[]; name: string } | null {
  let name = rawName?.trim() ?? '';
  if (!name) {
    const used = new Set(displayed.map((layer) => layer.name));
    for (let n = stored.length + 1; ; n++) {
      if (!used.has(`레이어 ${n}`)) {
        name = `레이어 ${n}`;
        break;
      }
    }
  }
  const existing = displayed.find((layer) => layer.name === name);
  if (existing && isStored(stored, existing.id)) return null;
  if (existing) return { stored: withStored(stored, displayed, existing.id)!, name };
  const layer: Layer = { id: newId(), name, color: paletteEntry(stored.length).stroke, visible: true, locked: false, order: stored.length };
  return { stored: [...stored, layer], name };
}

export interface RenamePlan {
  stored: Layer[];
  from: string;
  to: string;
}

/** Rename: nothing for a blank or unchanged name, a name another layer has, or the base layer. */
export function renameLayerPlan(stored: readonly Layer[], displayed: readonly Layer[], id: string, rawName: string): RenamePlan | null {
  const layer = displayed.find((l) => l.id === id);
  const to = rawName.trim();
  if (!layer || layer.name === BASE_LAYER || !to || to === layer.name) return null;
  if (displayed.some((l) => l.id !== id && l.name === to)) return null;
  const next = withStored(stored, displayed, id)!.map((l) => (l.id === id ? { ...l, name: to } : l));
  return { stored: next, from: layer.name, to };
}

/** Remove: never the base layer; its markups go to the base layer. */
export function removeLayerPlan(stored: readonly Layer[], displayed: readonly Layer[], id: string): { stored: Layer[]; name: string } | null {
  const layer = displayed.find((l) => l.id === id);
  if (!layer || layer.name === BASE_LAYER) return null;
  return { stored: renumber(stored.filter((l) => l.id !== id)), name: layer.name };
}

export type LayerPatch = Partial<Pick<Layer, 'visible' | 'locked' | 'color'>>;

/** Visibility, lock or colour of one layer; an automatic layer is stored first. */
export function patchLayer(stored: readonly Layer[], displayed: readonly Layer[], id: string, patch: LayerPatch): Layer[] | null {
  if (patch.color !== undefined && !COLOUR.test(patch.color)) return null;
  const next = withStored(stored, displayed, id);
  return next && next.map((l) => (l.id === id ? { ...l, ...patch } : l));
}

/** Drag and drop: the displayed list with the layer moved to `index` (clamped), all of it stored. */
export function reorderLayers(displayed: readonly Layer[], id: string, index: number): Layer[] | null {
  const from = displayed.findIndex((l) => l.id === id);
  if (from < 0) return null;
  const list = [...displayed];
  const [moved] = list.splice(from, 1);
  const to = Math.max(0, Math.min(list.length, Math.round(index)));
  list.splice(to, 0, moved!);
  return list.map((layer, order) => ({ ...layer, order }));
}

/** The active layer: the given id when displayed, else the base layer, else the first. */
export function activeLayerOf(displayed: readonly Layer[], id: string | null): Layer | null {
  return displayed.find((l) => l.id === id) ?? displayed.find((l) => l.name === BASE_LAYER) ?? displayed[0] ?? null;
}

export interface LayerSets {
  hidden: ReadonlySet<string>;
  locked: ReadonlySet<string>;
  colours: ReadonlyMap<string, string>;
  counts: ReadonlyMap<string, number>;
}

export function layerSets(displayed: readonly Layer[], markups: readonly { layer?: string | null }[]): LayerSets {
  const counts = new Map<string, number>();
  for (const markup of markups) {
    const name = layerNameOf(markup);
    counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  return {
    hidden: new Set(displayed.filter((l) => !l.visible).map((l) => l.name)),
    locked: new Set(displayed.filter((l) => l.locked).map((l) => l.name)),
    colours: new Map(displayed.map((l) => [l.name, l.color])),
    counts,
  };
}
