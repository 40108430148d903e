// The editor's in-memory set of annotations. It changes only through add, update and delete ops,
// alone or in batches, each recorded with its inverse so it can be undone and redone.
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { DEFAULT_FILE_ID, type Annotation, type Op, type StepCompanion, type UndoEntry } from './annotation';

/** Receives the op that was applied (a batch's first op; null when the store was cleared or the step held no op). */
export type ChangeHandler = (op: Op | null, annotations: ReadonlyMap<string, Annotation>) => void;

export interface ApplyOptions {
  /** Record an undo entry (and empty the redo stack). Default true. */
  record?: boolean;
  /**
   * A change outside the store undone and redone with this batch. With it, a recorded batch is
   * recorded even when it holds no op (a new, empty layer is still one undo step).
   */
  also?: StepCompanion;
}

const PAGE_KEY_LEGACY = /^page-(\d+)$/;

export class AnnotationStore {
  private annotations = new Map<string, Annotation>();
  private undoStack: UndoEntry[] = [];
  private redoStack: UndoEntry[] = [];
  private readonly handlers = new Set<ChangeHandler>();

  constructor(private readonly clock: () => Date = () => new Date()) {}

  apply(op: Op, { record = true }: ApplyOptions = {}): void {
    const forward = copyOp(op);
    const inverse = this.inverseOf(forward);
    this.mutate(forward);
    if (record) this.recordEntry({ kind: 'single', forward, inverse });
    this.notify(forward);
  }

  /**
   * Applies every op or none: when one fails, the ops before it are rolled back and the error is
   * raised, with nothing recorded and nobody notified.
   */
  applyBatch(ops: readonly Op[], { record = true, also }: ApplyOptions = {}): void {
    if (ops.length === 0 && !(record && also)) return;
    const forward = ops.map(copyOp);
    const inverses = this.atomically(() =>
      forward.map((op) => {
        const inverse = this.inverseOf(op);
        this.mutate(op);
        return inverse;
      }),
    );
    inverses.reverse();
    if (record) this.recordEntry(also ? { kind: 'batch', forward, inverse: inverses, also } : { kind: 'batch', forward, inverse: inverses });
    this.notify(forward[0] ?? null);
  }

  undo(): boolean {
    const entry = this.undoStack.pop();
    if (!entry) return false;
    const ops = entry.kind === 'single' ? [entry.inverse] : entry.inverse;
    this.atomically(() => ops.forEach((op) => this.mutate(op)));
    if (entry.kind === 'batch') entry.also?.undo();
    this.redoStack.push(entry);
    this.notify(ops[0] ?? null);
    return true;
  }

  redo(): boolean {
    const entry = this.redoStack.pop();
    if (!entry) return false;
    const ops = entry.kind === 'single' ? [entry.forward] : entry.forward;
    this.atomically(() => ops.forEach((op) => this.mutate(op)));
    if (entry.kind === 'batch') entry.also?.redo();
    this.undoStack.push(entry);
    this.notify(ops[0] ?? null);
    return true;
  }

  canUndo(): boolean {
    return this.undoStack.length > 0;
  }

  canRedo(): boolean {
    return this.redoStack.length > 0;
  }

  onChange(handler: ChangeHandler): () => void {
    // Wrapped so that the same function may subscribe twice and unsubscribe each time separately.
    const entry: ChangeHandler = (op, all) => handler(op, all);
    this.handlers.add(entry);
    return () => {
      this.handlers.delete(entry);
    };
  }

  getAll(): Annotation[] {
    return [...this.annotations.values()];
  }

  getById(id: string): Annotation | undefined {
    return this.annotations.get(id);
  }

  getByPage(pageIndex: number): Annotation[] {
    return this.getAll().filter((a) => a.pageIndex === pageIndex);
  }

  getByFile(fileId: string): Annotation[] {
    return this.getAll().filter((a) => (a.fileId ?? DEFAULT_FILE_ID) === fileId);
  }

  getBySheet(sheetId: string): Annotation[] {
    const legacy = PAGE_KEY_LEGACY.exec(sheetId);
    const legacyPage = legacy ? Number(legacy[1]) : null;
    return this.getAll().filter((a) => (a.sheetId != null ? a.sheetId === sheetId : legacyPage !== null && a.pageIndex === legacyPage));
  }

  /**
   * Empties the set and both histories. Listeners hear of it (with a null op) so that views do not
   * keep showing markups that are gone.
   */
  clearAll(): void {
    this.annotations = new Map();
    this.undoStack = [];
    this.redoStack = [];
    this.notify(null);
  }

  clear(): void {
    this.clearAll();
  }

  /**
   * Removes records for good (their file was closed): nothing is recorded, and every history entry
   * that touches one of them is dropped, so that undo and redo never reach for a record that is gone.
   */
  discard(ids: Iterable<string>): void {
    const gone = new Set(ids);
    const untouched = (entry: UndoEntry) => !(entry.kind === 'single' ? [entry.forward] : entry.forward).some((op) => gone.has(opId(op)));
    this.undoStack = this.undoStack.filter(untouched);
    this.redoStack = this.redoStack.filter(untouched);
    const present = [...gone].filter((id) => this.annotations.has(id));
    if (present.length === 0) return;
    const next = new Map(this.annotations);
    for (const id of present) next.delete(id);
    this.annotations = next;
    this.notify({ op: 'delete', id: present[0]! });
  }

  private recordEntry(entry: UndoEntry): void {
    this.undoStack.push(entry);
    this.redoStack = [];
  }

  /** Runs `work`; if it throws, puts the set back exactly as it was and rethrows. */
  private atomically<T>(work: () => T): T {
    const saved = new Map(this.annotations);
    try {
      return work();
    } catch (error) {
      this.annotations = saved;
      throw error;
    }
  }

  private inverseOf(op: Op): Op {
    switch (op.op) {
      case 'add':
        return { op: 'delete', id: op.annotation.id };
      case 'delete':
        return { op: 'add', annotation: { ...this.existing(op.id) } };
      case 'update': {
        const before = this.existing(op.id) as Record<string, unknown>;
        const changes: Record<string, unknown> = {};
        for (const key of Object.keys(op.changes)) changes[key] = before[key];
        return { op: 'update', id: op.id, changes };
      }
    }
  }

  private mutate(op: Op): void {
    switch (op.op) {
      case 'add':
        if (this.annotations.has(op.annotation.id)) {
          throw new Error(`Annotation ${op.annotation.id} already exists`);
        }
        this.annotations.set(op.annotation.id, { ...op.annotation });
        return;
      case 'update': {
        const old = this.existing(op.id);
        this.annotations.set(op.id, {
          ...old,
          ...op.changes,
          id: old.id,
          createdAt: old.createdAt,
          updatedAt: this.clock().toISOString(),
        });
        return;
      }
      case 'delete':
        this.existing(op.id);
        this.annotations.delete(op.id);
    }
  }

  private existing(id: string): Annotation {
    const found = this.annotations.get(id);
    if (!found) throw new Error(`Annotation ${id} not found`);
    return found;
  }

  private notify(op: Op | null): void {
    for (const handler of [...this.handlers]) {
      try {
        handler(op, this.annotations);
      } catch (error) {
        // One failing view must not keep the others from hearing of the change.
        diagnostics().error('markup', 'annotation change listener failed', { error: String(error) });
      }
    }
  }
}

function opId(op: Op): string {
  return op.op === 'add' ? op.annotation.id : op.id;
}

function copyOp(op: Op): Op {
  switch (op.op) {
    case 'add':
      return { op: 'add', annotation: { ...op.annotation } };
    case 'update':
      return { op: 'update', id: op.id, changes: { ...op.changes } };
    case 'delete':
      return { op: 'delete', id: op.id };
  }
}
