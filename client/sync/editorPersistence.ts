// The persistence callbacks the shell hands the editor for a sheet open for editing. The editor
// calls them without knowing the backend; the sheet and project are bound into each.
import type { Annotation, ReviewStatus } from '../editor/annotations/annotation';
import type { MarkupChanges, PersistResult } from './markupService';
import type { Snapshot } from '../editor/annotations/snapshot';

export interface EditorPersistence {
  /** Server-diff persist of the own markups, inside the flush lock. `known`: see PersistRequest. */
  onPersistMarkups(records: readonly Annotation[], known?: ReadonlySet<string>): Promise<PersistResult>;
  /** Persist, then publish what the save wrote (new or already published rows), inside the flush lock. */
  onAutoShareMarkups?(records: readonly Annotation[], known?: ReadonlySet<string>): Promise<PersistResult>;
  /**
   * Writes only what changed since the last save, inside the flush lock; with `share`, then
   * publishes what auto-share publishes (see onAutoShareMarkups).
   */
  onSaveMarkupChanges?(changes: MarkupChanges, share: boolean): Promise<PersistResult>;
  /**
   * Offline (or while sync is held): keep the own markups on the device for the flush.
   * `serverSnapshot` is what the view last knew to be on the server.
   */
  onPersistOfflineMarkups?(records: readonly Annotation[], serverSnapshot: Snapshot): Promise<unknown>;
  /** Publish or retract by annotation id; the rows the server changed. */
  onPublishMarkups?(annIds: readonly string[], publish: boolean): Promise<number>;
  /** Soft delete by annotation id at once; the rows the server deleted. */
  onDeleteMarkups?(annIds: readonly string[]): Promise<number>;
  /** Review status of the published rows among the ids; the rows the server changed. */
  onSetReview?(annIds: readonly string[], status: ReviewStatus): Promise<number>;
  /** An owner's change of another member's markup, one markup per call. */
  onOwnerEditMarkup?(record: Annotation): Promise<number>;
  /** The page is going away: one request the browser delivers after it is gone (no result). */
  onLeaveMarkups?(records: readonly Annotation[]): void;
  /** Whether the sheet's live session runs (auto-share and the markups-changed signal). */
  live?: { active(): boolean; subscribe(listener: (active: boolean) => void): () => void };
}

export type SaveStatus = 'idle' | 'saving' | 'saved' | 'error';
