// Direct edits of a workflow record's descriptive fields: only what changed is sent (the server
// logs a due-date change whenever one is sent; nothing at all is sent when nothing changed), and
// only over the copy the user saw.
import type { SupabaseClient } from '@supabase/supabase-js';
import { IssueActionError } from './issueService';

/** The refusal of an edit made over an older copy; the views show their conflict text for it. */
export const STALE_RECORD = 'stale_status';

/** The entries of `edited` that differ from the stored row (null and missing count as equal). */
export function changedFields<T extends Record<string, string | null>>(stored: Partial<Record<keyof T, unknown>>, edited: T): Partial<T> {
  const changed: Partial<T> = {};
  for (const key of Object.keys(edited) as (keyof T)[]) {
    if ((stored[key] ?? null) !== edited[key]) changed[key] = edited[key];
  }
  return changed;
}

/**
 * Saves fields of the record (`table` is a fixed name, never the user's) as shown at
 * `shownUpdatedAt`: when someone changed it meanwhile no row matches and the save is refused with
 * STALE_RECORD, so a later edit is never overwritten. Other refusals carry the server's message.
 */
export async function saveRecordFields(
  client: SupabaseClient,
  table: 'issues' | 'submittal_items',
  id: string,
  shownUpdatedAt: string | null,
  fields: object,
): Promise<void> {
  if (Object.keys(fields).length === 0) return;
  const update = client.from(table).update(fields).eq('id', id);
  const { data, error } = await (shownUpdatedAt === null ? update.is('updated_at', null) : update.eq('updated_at', shownUpdatedAt)).select('id');
  if (error) throw new IssueActionError(error.message, error.details ?? null);
  if (!data || data.length === 0) throw new IssueActionError('conflict', STALE_RECORD);
}
