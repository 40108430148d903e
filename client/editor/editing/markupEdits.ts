// Editing commands over the store: delete, duplicate, copy and paste, stacking order, callout tip
// and box, style, moving. Each returns what the status line should say; nothing here talks to a server.
import { BASE_LAYER, type Annotation, type AnnotationStyle, type Op, type Point, type ReviewStatus } from '../annotations/annotation';
import type { AnnotationStore } from '../annotations/annotationStore';
import { createAnnotation } from '../annotations/newAnnotation';
import { renumberZOrder } from '../kernels/zOrder';
import { uiText } from '../../core/i18n/i18n';
import { mayChange, type EditSession } from '../../core/projects/capabilities';
import { foreignRefusal } from './foreignMarkupMessages';

export const DUPLICATE_OFFSET = 12;

/** What kind of change an edit made, for the save that follows it and its failure text. */
export type EditKind = 'move' | 'restack' | 'edit' | 'text';

export interface EditResult {
  message: string | null;
  /** The ids that changed (or were made). */
  ids: string[];
}

/**
 * Only markups in the store that the user may change are deleted: hidden ones, other members' live
 * markups and ids the store does not hold are never asked for.
 */
export function deleteSelection(store: AnnotationStore, ids: readonly string[], session: EditSession | null): EditResult {
  const allowed = [...new Set(ids)].filter((id) => {
    const found = store.getById(id);
    return found !== undefined && mayChange(found, session);
  });
  if (allowed.length === 0) return { message: ids.length > 0 ? foreignRefusal('delete') : null, ids: [] };
  store.applyBatch(allowed.map((id): Op => ({ op: 'delete', id })));
  return { message: uiText('editor.deleted', { n: allowed.length }), ids: allowed };
}

/** A count marker's copy takes the next ordinal of its subject in its file. */
function nextOrdinal(store: AnnotationStore, source: Annotation): number {
  let max = 0;
  for (const a of store.getAll()) {
    if (a.type !== 'measurement' || a.geometry.type !== 'point') continue;
    if ((a.fileId ?? null) !== (source.fileId ?? null) || (a.countSubject ?? null) !== (source.countSubject ?? null)) continue;
    const ordinal = Number(a.payload?.countOrdinal);
    if (Number.isFinite(ordinal)) max = Math.max(max, ordinal);
  }
  return max + 1;
}

function copyRecord(source: Annotation, shift: number): Annotation {
  return createAnnotation({
    type: source.type,
    source: source.source,
    status: source.status,
    pageIndex: source.pageIndex,
    fileId: source.fileId ?? null,
    sheetId: source.sheetId ?? null,
    label: source.label ?? null,
    subject: source.subject ?? null,
    countSubject: source.countSubject ?? null,
    reviewStatus: source.reviewStatus ?? null,
    layer: source.layer ?? BASE_LAYER,
    payload: source.payload ? structuredClone(source.payload) : null,
    style: structuredClone(source.style),
    geometry: {
      type: source.geometry.type,
      points: source.geometry.points.map((p) => ({ x: p.x + shift, y: p.y + shift })),
    },
  });
}

/**
 * One undoable add per copy; the copy keeps its layer, subjects and review status, and a count
 * marker's copy gets a fresh ordinal rather than repeating the original's.
 */
export function duplicate(store: AnnotationStore, ids: readonly string[]): EditResult {
  const made: string[] = [];
  for (const id of ids) {
    const source = store.getById(id);
    if (!source) continue;
    const copy = copyRecord(source, DUPLICATE_OFFSET);
    if (source.type === 'measurement' && source.geometry.type === 'point') {
      copy.payload = { ...(copy.payload ?? {}), countOrdinal: nextOrdinal(store, source) };
    }
    store.apply({ op: 'add', annotation: copy });
    made.push(copy.id);
  }
  return { message: made.length > 0 ? uiText('editor.duplicated', { n: made.length }) : null, ids: made };
}

export function copyRecords(store: AnnotationStore, ids: readonly string[]): Annotation[] {
  return ids
    .map((id) => store.getById(id))
    .filter((a): a is Annotation => a !== undefined)
    .map((a) => structuredClone(a));
}

/** The clipboard's records as new markups on the given page, as one undoable batch. */
export function paste(store: AnnotationStore, clipboard: readonly Annotation[], fileId: string, pageIndex: number, sheetId: string): EditResult {
  if (clipboard.length === 0) return { message: null, ids: [] };
  const copies = clipboard.map((source) => ({ ...copyRecord(source, 0), fileId, pageIndex, sheetId }));
  store.applyBatch(copies.map((annotation): Op => ({ op: 'add', annotation })));
  return { message: uiText('editor.pasted', { n: copies.length }), ids: copies.map((c) => c.id) };
}

/** `displayed` is the page's list in draw order. */
export function restack(
  store: AnnotationStore,
  displayed: readonly Annotation[],
  ids: readonly string[],
  direction: 'front' | 'back',
  session: EditSession | null,
): EditResult {
  const shown = new Set(displayed.map((a) => a.id));
  const candidates = ids.filter((id) => {
    const found = store.getById(id);
    return found !== undefined && shown.has(id) && mayChange(found, session);
  });
  if (candidates.length === 0) return { message: uiText('editor.nothingToRestack'), ids: [] };
  const first = store.getById(candidates[0]!)!;
  const samePage = displayed.filter((a) => a.pageIndex === first.pageIndex && (a.fileId ?? null) === (first.fileId ?? null));
  const renumbered = renumberZOrder(samePage, new Set(candidates), direction);
  const done = uiText(direction === 'front' ? 'editor.broughtToFront' : 'editor.sentToBack');
  if (!renumbered) return { message: done, ids: [] };
  store.applyBatch([...renumbered].map(([id, zOrder]): Op => ({ op: 'update', id, changes: { zOrder } })));
  return { message: done, ids: [...renumbered.keys()] };
}

function refuseForeign(store: AnnotationStore, id: string, session: EditSession | null): Annotation | string {
  const found = store.getById(id);
  if (!found || found.type !== 'callout') return '';
  return mayChange(found, session) ? found : foreignRefusal('edit');
}

export function setCalloutTip(store: AnnotationStore, id: string, tip: Point, session: EditSession | null): EditResult {
  const found = refuseForeign(store, id, session);
  if (typeof found === 'string') return { message: found || null, ids: [] };
  const points = [tip, ...found.geometry.points.slice(1)];
  store.apply({ op: 'update', id, changes: { geometry: { ...found.geometry, points } } });
  return { message: null, ids: [id] };
}

/** The box keeps the chosen size from now on (auto-fit off). */
export function setCalloutBox(store: AnnotationStore, id: string, topLeft: Point, bottomRight: Point, session: EditSession | null): EditResult {
  const found = refuseForeign(store, id, session);
  if (typeof found === 'string') return { message: found || null, ids: [] };
  const points = [found.geometry.points[0]!, topLeft, bottomRight];
  store.apply({
    op: 'update',
    id,
    changes: { geometry: { ...found.geometry, points }, style: { ...found.style, autoFit: false } },
  });
  return { message: null, ids: [id] };
}

export function setStyle(store: AnnotationStore, ids: readonly string[], style: AnnotationStyle, session: EditSession | null): EditResult {
  const targets = ids.map((id) => store.getById(id)).filter((a): a is Annotation => a !== undefined);
  const allowed = targets.filter((a) => mayChange(a, session));
  if (allowed.length > 0) {
    store.applyBatch(allowed.map((a): Op => ({ op: 'update', id: a.id, changes: { style: { ...a.style, ...style } } })));
  }
  return { message: allowed.length < targets.length ? foreignRefusal('style') : null, ids: allowed.map((a) => a.id) };
}

export function editText(store: AnnotationStore, id: string, text: string): EditResult {
  const found = store.getById(id);
  const trimmed = text.trim();
  if (!found || trimmed === '' || trimmed === (found.label ?? '')) return { message: null, ids: [] };
  store.apply({ op: 'update', id, changes: { label: trimmed } });
  return { message: uiText('editor.textEdited'), ids: [id] };
}

export function setReviewStatus(store: AnnotationStore, ids: readonly string[], status: ReviewStatus): EditResult {
  const changed = ids.filter((id) => {
    const found = store.getById(id);
    return found !== undefined && (found.reviewStatus ?? 'none') !== status;
  });
  if (changed.length > 0) store.applyBatch(changed.map((id): Op => ({ op: 'update', id, changes: { reviewStatus: status } })));
  return { message: null, ids: changed };
}

/** Deletes the ids the store still holds, as one undoable batch. */
export function deleteMany(store: AnnotationStore, ids: readonly string[]): void {
  const ops: Op[] = [];
  for (const id of new Set(ids)) {
    if (store.getById(id)) ops.push({ op: 'delete', id });
  }
  store.applyBatch(ops);
}

/** Shifts every point of the ids the store still holds, as one undoable batch; a zero move does nothing. */
export function moveMany(store: AnnotationStore, ids: readonly string[], dx: number, dy: number): void {
  if (dx === 0 && dy === 0) return;
  const ops: Op[] = [];
  for (const id of new Set(ids)) {
    const found = store.getById(id);
    if (!found) continue;
    ops.push({ op: 'update', id, changes: { geometry: shiftedGeometry(found, dx, dy) } });
  }
  store.applyBatch(ops);
}

function shiftedGeometry(annotation: Annotation, dx: number, dy: number): Annotation['geometry'] {
  return {
    ...annotation.geometry,
    points: annotation.geometry.points.map((p) => ({ x: p.x + dx, y: p.y + dy })),
  };
}
