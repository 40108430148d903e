// The editor's autosave of the current user's own markups of the active file: 700 ms after the last
// change, compared with a snapshot of what was last saved. No timers run unless there is a change;
// the snapshot only moves forward on success, so a failed save is tried again by the next edit.
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Annotation } from '../editor/annotations/annotation';
import type { EditorPersistence, SaveStatus } from './editorPersistence';
import { changesSince, hasChanged, snapshotOf, type Snapshot } from '../editor/annotations/snapshot';
import { ownMarkupsOfFile } from './markupRows';

export const AUTOSAVE_DELAY_MS = 700;

/** What the view currently shows; handed over on every store change. */
export interface AutosaveInput {
  annotations: readonly Annotation[];
  fileId: string | null;
  /** The active file's markups finished loading (an empty store must never overwrite the sheet). */
  loaded: boolean;
  readOnly: boolean;
  online: boolean;
}

/** Writes the own list; `whole` asks for the whole list rather than what changed since the last save. */
type Target = (own: readonly Annotation[], whole: boolean) => Promise<unknown>;

export interface AutosaveOptions {
  persistence: EditorPersistence;
  userId: string | null;
  onStatus(status: SaveStatus): void;
  delayMs?: number;
}

export class MarkupAutosave {
  private snapshot: Snapshot = new Map();
  /** What the server held when last loaded or written online; offline saves leave it alone. */
  private serverSnapshot: Snapshot = new Map();
  /** Annotation ids this view has seen on the server: the server diff may only delete these. */
  private readonly known = new Set<string>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private input: AutosaveInput = { annotations: [], fileId: null, loaded: false, readOnly: true, online: true };
  private status: SaveStatus = 'idle';
  private disposed = false;

  constructor(private readonly options: AutosaveOptions) {}

  get saveStatus(): SaveStatus {
    return this.status;
  }

  get pending(): boolean {
    return this.timer !== null;
  }

  /** Whether the markup was loaded from or written to the server by this view. */
  wasStored(id: string): boolean {
    return this.known.has(id);
  }

  /** The markups just loaded from the backend: what the server holds now. */
  seed(loaded: readonly Annotation[], fileId: string | null): void {
    const own = ownMarkupsOfFile(loaded, this.options.userId, fileId);
    this.snapshot = snapshotOf(own);
    this.serverSnapshot = this.snapshot;
    for (const a of loaded) this.known.add(a.id);
  }

  /**
   * Rows just soft-deleted on the server leave the snapshot, so that undoing the delete counts as
   * a change and the next save revives them.
   */
  forget(ids: readonly string[]): void {
    // Offline the delete only left the store: the next offline save records it as a tombstone.
    if (!this.input.online || !ids.some((id) => this.snapshot.has(id))) return;
    const next = new Map(this.snapshot);
    for (const id of ids) next.delete(id);
    this.snapshot = next;
  }

  /** Re-evaluates after any change of the store or the view's state. */
  update(input: AutosaveInput): void {
    this.input = input;
    if (this.disposed) return;
    const target = this.target();
    if (!target || input.readOnly || !input.loaded) return;
    if (!hasChanged(this.own(), this.snapshot)) {
      if (this.timer) {
        this.cancel();
        if (this.status === 'saving') this.setStatus('saved');
      }
      return;
    }
    this.setStatus('saving');
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = null;
      const own = this.own();
      diagnostics().info('markup', '자동 저장 — 내 마크업 persist', { count: own.length, file: input.fileId, collab: this.live() });
      void this.save(target, own, false);
    }, this.options.delayMs ?? AUTOSAVE_DELAY_MS);
  }

  /** The badge's retry: saves the current own list whether or not it changed. */
  retry(): Promise<void> {
    const target = this.target();
    if (!target || this.input.readOnly || !this.input.loaded) return Promise.resolve();
    this.cancel();
    return this.save(target, this.own(), true);
  }

  /**
   * Saves the current own list at once (the save command). Resolves to the number of markups
   * saved, or null when this view may not save yet (markups not loaded, read-only, no target);
   * rejects with the target's error.
   */
  async saveNow(): Promise<number | null> {
    const target = this.target();
    if (!target || this.input.readOnly || !this.input.loaded) return null;
    this.cancel();
    const own = this.own();
    this.setStatus('saving');
    try {
      await target(own, true);
    } catch (error) {
      diagnostics().warn('markup', '저장 실패', { err: error instanceof Error ? error.message : String(error) });
      if (!this.timer) this.setStatus('error');
      throw error;
    }
    this.saved(own);
    if (!this.timer) this.setStatus('saved');
    return own.length;
  }

  /**
   * Page hidden or view closing: a pending save runs at once. The status is left as it is on
   * failure. When the page itself may be going away, the one-request leave save goes out first.
   */
  async flush(pageHidden = false): Promise<void> {
    if (!this.timer) return;
    this.cancel();
    const target = this.target();
    if (!target || this.input.readOnly || !this.input.loaded) return;
    const own = this.own();
    if (!hasChanged(own, this.snapshot)) return;
    if (pageHidden && this.input.online) this.options.persistence.onLeaveMarkups?.(own);
    try {
      await target(own, false);
      this.saved(own);
    } catch (error) {
      diagnostics().warn('markup', '이탈 시 자동저장 flush 실패', { err: String(error) });
    }
  }

  /** The view is gone: flush what is pending, then stay quiet. */
  async close(): Promise<void> {
    await this.flush();
    this.disposed = true;
  }

  private async save(target: Target, own: Annotation[], retry: boolean): Promise<void> {
    this.setStatus('saving');
    try {
      await target(own, retry);
      this.saved(own);
      // A change made while the save ran has its own timer; the badge keeps saying so.
      if (!this.timer) this.setStatus('saved');
    } catch (error) {
      diagnostics().warn('markup', retry ? '자동 저장 재시도 실패' : '자동 저장 실패(재시도 가능)', {
        err: error instanceof Error ? error.message : String(error),
      });
      if (!this.timer) this.setStatus('error');
    }
  }

  private saved(own: readonly Annotation[]): void {
    this.snapshot = snapshotOf(own);
    if (this.input.online) this.serverSnapshot = this.snapshot;
    for (const a of own) this.known.add(a.id);
  }

  private own(): Annotation[] {
    return ownMarkupsOfFile(this.input.annotations, this.options.userId, this.input.fileId);
  }

  private live(): boolean {
    return this.options.persistence.live?.active() ?? false;
  }

  private target(): Target | null {
    const p = this.options.persistence;
    // Offline the edits go to the device; without an offline target they stay unsaved (never "saved").
    if (!this.input.online) return p.onPersistOfflineMarkups ? (own) => p.onPersistOfflineMarkups!(own, this.serverSnapshot) : null;
    const share = this.live() && p.onAutoShareMarkups !== undefined;
    return (own, whole) => {
      // Autosave sends the change set against the last save; the server touches only those rows.
      if (!whole && p.onSaveMarkupChanges) return p.onSaveMarkupChanges(changesSince(own, this.snapshot), share);
      if (share) return p.onAutoShareMarkups!(own, this.known);
      return p.onPersistMarkups(own, this.known);
    };
  }

  private cancel(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  private setStatus(status: SaveStatus): void {
    if (this.status === status || this.disposed) return;
    this.status = status;
    this.options.onStatus(status);
  }
}
