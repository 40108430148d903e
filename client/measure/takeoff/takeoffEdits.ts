// The take-off table's edits of annotation fields: each one undoable update, batched when several
// annotations change. Markups the user may not change are left out; a read-only view refuses every
// edit where it starts, and the changed ids are handed on so that an owner's edits of other
// members' markups are saved.
import {
  REVIEW_STATUSES,
  type Annotation,
  type AnnotationChanges,
  type AnnotationStatus,
  type Op,
  type ReviewStatus,
} from '../../editor/annotations/annotation';
import type { AnnotationStore } from '../../editor/annotations/annotationStore';
import { mayChange, type EditSession } from '../../core/projects/capabilities';
import { fillOf } from '../tools/palette';

export const STATUS_CYCLE: readonly AnnotationStatus[] = ['active', 'pending', 'accepted', 'edited', 'rejected'];

function next<T>(cycle: readonly T[], current: T): T {
  const at = cycle.indexOf(current);
  return cycle[(at + 1) % cycle.length]!;
}

export const nextStatus = (status: AnnotationStatus): AnnotationStatus => next(STATUS_CYCLE, status);
export const nextReview = (review: ReviewStatus): ReviewStatus => next(REVIEW_STATUSES, review);
/** The check button: completed or approved rows go back to none, every other row is completed. */
export const toggledReview = (review: ReviewStatus): ReviewStatus => (review === 'completed' || review === 'approved' ? 'none' : 'completed');

/** The edited row alone, or the whole selection when the row is part of a multiple selection. */
export function editTargets(rowId: string, selection: ReadonlySet<string>): string[] {
  return selection.has(rowId) && selection.size > 1 ? [...selection] : [rowId];
}

/**
 * Unit-price text: empty clears the price; "₩", commas and spaces are dropped and a finite number
 * ≥ 0 is the price; anything else is ignored (undefined).
 */
export function parseUnitPrice(text: string): number | null | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const cleaned = trimmed.replace(/[₩,\s]/g, '');
  if (!/^\d*\.?\d+(e[+-]?\d+)?$|^\d+\.$/i.test(cleaned)) return undefined;
  const value = Number(cleaned);
  return Number.isFinite(value) && value >= 0 ? value : undefined;
}

export interface TakeoffEditHost {
  session(): EditSession | null;
  /** The text an edit is refused with (a read-only view), or null when edits are allowed. */
  refusal?(): string | null;
  report?(text: string): void;
  /** Brings shown markups the store does not hold (other members' live ones) into it before an edit. */
  adopt?(ids: readonly string[]): void;
  /** The ids an edit just changed. */
  edited?(ids: readonly string[]): void;
}

export class TakeoffEdits {
  constructor(
    private readonly store: AnnotationStore,
    private readonly host: TakeoffEditHost,
  ) {}

  private update(ids: readonly string[], changes: (a: Annotation) => AnnotationChanges | null): number {
    const refused = this.host.refusal?.() ?? null;
    if (refused) {
      this.host.report?.(refused);
      return 0;
    }
    this.host.adopt?.(ids);
    const ops: Op[] = [];
    for (const id of new Set(ids)) {
      const found = this.store.getById(id);
      if (!found || !mayChange(found, this.host.session())) continue;
      const change = changes(found);
      if (change) ops.push({ op: 'update', id, changes: change });
    }
    if (ops.length === 1) this.store.apply(ops[0]!);
    else this.store.applyBatch(ops);
    if (ops.length > 0) this.host.edited?.(ops.map((op) => (op as { id: string }).id));
    return ops.length;
  }

  rename(id: string, text: string): number {
    const label = text.trim();
    return label ? this.update([id], () => ({ label })) : 0;
  }

  setSubject(ids: readonly string[], text: string): number {
    const subject = text.trim();
    return subject ? this.update(ids, () => ({ subject })) : 0;
  }

  setLayer(ids: readonly string[], text: string): number {
    const layer = text.trim();
    return layer ? this.update(ids, () => ({ layer })) : 0;
  }

  /** Returns 0 and changes nothing for text that is not a price. */
  setUnitPrice(ids: readonly string[], text: string): number {
    const price = parseUnitPrice(text);
    if (price === undefined) return 0;
    return this.update(ids, () => ({ unitPrice: price }));
  }

  cycleStatus(id: string): number {
    return this.update([id], (a) => ({ status: nextStatus(a.status) }));
  }

  setReview(ids: readonly string[], review: ReviewStatus): number {
    return this.update(ids, (a) => ((a.reviewStatus ?? 'none') === review ? null : { reviewStatus: review }));
  }

  cycleReview(id: string): number {
    return this.update([id], (a) => ({ reviewStatus: nextReview(a.reviewStatus ?? 'none') }));
  }

  toggleReviewCheck(id: string): number {
    return this.update([id], (a) => ({ reviewStatus: toggledReview(a.reviewStatus ?? 'none') }));
  }

  /** An area measurement's thickness and volume, computed from the record by `changes`. */
  setThickness(id: string, changes: (a: Annotation) => AnnotationChanges): number {
    return this.update([id], changes);
  }

  /** The stroke colour, and for polygons and rectangles the matching translucent fill. */
  setColour(ids: readonly string[], colour: string): number {
    return this.update(ids, (a) => {
      const filled = a.geometry.type === 'polygon' || a.geometry.type === 'rect';
      return { style: { ...a.style, strokeColor: colour, ...(filled ? { fillColor: fillOf(colour) } : {}) } };
    });
  }
}
