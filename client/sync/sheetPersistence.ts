// Binds a sheet's backend operations into the editor's persistence callbacks. Persists run inside
// the sheet's flush lock; every successful write sends the markups-changed signal.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Annotation } from '../editor/annotations/annotation';
import type { EditorPersistence } from './editorPersistence';
import { withFlushLock } from './flushLock';
import { sendLeaveSave, type LeaveEndpoint } from './leaveSave';
import { emitMarkupsChanged, isLiveSession, onLiveSessionChange } from './markupEvents';
import { persistMarkups, saveMarkupChanges, saveOwnerEdit, softDeleteByAnn, type PersistResult } from './markupService';
import { publishByAnn, publishByRow, setReviewOfPublished } from './publishReview';

export interface SheetBinding {
  sheetId: string;
  projectId: string;
  userId: string;
}

/**
 * Rows auto-share publishes: those the save wrote whose record is new (never read back, so no
 * visibility yet) or already published. A markup the user retracted stays private.
 */
export function rowsToShare(records: readonly Annotation[], result: PersistResult): string[] {
  const visibility = new Map(records.map((a) => [a.id, a.visibility]));
  return result.upsertedIds.filter((_, i) => visibility.get(result.upsertedAnnIds[i]!) !== 'private');
}

export function sheetPersistence(client: SupabaseClient, { sheetId, projectId, userId }: SheetBinding, leave: LeaveEndpoint | null = null): EditorPersistence {
  const persist = (records: readonly Annotation[], known?: ReadonlySet<string>) =>
    persistMarkups(client, { sheetId, projectId, records, userId, mode: 'server-diff', known });
  const signalled = async <T>(reason: Parameters<typeof emitMarkupsChanged>[1], work: Promise<T>): Promise<T> => {
    const result = await work;
    emitMarkupsChanged(sheetId, reason);
    return result;
  };
  return {
    onPersistMarkups: (records, known) =>
      signalled(
        'save',
        withFlushLock(sheetId, () => persist(records, known)),
      ),
    onAutoShareMarkups: (records, known) =>
      signalled(
        'save',
        withFlushLock(sheetId, async () => {
          const result = await persist(records, known);
          await publishByRow(client, rowsToShare(records, result), true);
          return result;
        }),
      ),
    onSaveMarkupChanges: (changes, share) =>
      signalled(
        'save',
        withFlushLock(sheetId, async () => {
          const result = await saveMarkupChanges(client, sheetId, projectId, changes);
          if (share) await publishByRow(client, rowsToShare(changes.changed, result), true);
          return result;
        }),
      ),
    onPublishMarkups: (annIds, publish) => signalled('publish', publishByAnn(client, sheetId, annIds, publish)),
    onDeleteMarkups: (annIds) => signalled('delete', softDeleteByAnn(client, sheetId, annIds)),
    onSetReview: (annIds, status) => signalled('review', setReviewOfPublished(client, sheetId, annIds, status)),
    onOwnerEditMarkup: (record) => signalled('owner-edit', saveOwnerEdit(client, sheetId, record)),
    onLeaveMarkups: leave ? (records) => sendLeaveSave(leave, sheetId, projectId, records) : undefined,
    live: { active: () => isLiveSession(sheetId), subscribe: (listener) => onLiveSessionChange(sheetId, listener) },
  };
}
