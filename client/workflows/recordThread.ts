// Comments and watchers of a workflow record (an inspection item, an RFI or a submittal): the same
// calls on "<kind>_comments" and "<kind>_watchers", keyed by the record's column ("issue_id",
// "rfi_id", "item_id"). Every call throws an Error carrying the server's message.
import type { SupabaseClient } from '@supabase/supabase-js';

export type RecordKind = 'issue' | 'rfi' | 'submittal';

export interface RecordRef {
  kind: RecordKind;
  id: string;
  projectId: string;
}

export interface RecordComment {
  id: string;
  author: string | null;
  body: string;
  created_at: string;
}

const KEY_COLUMN: Record<RecordKind, string> = { issue: 'issue_id', rfi: 'rfi_id', submittal: 'item_id' };

/** The column of a record's comments, watchers and attachments that names the record. */
export const column = (kind: RecordKind) => KEY_COLUMN[kind];

export async function listComments(client: SupabaseClient, record: RecordRef): Promise<RecordComment[]> {
  const { data, error } = await client
    .from(`${record.kind}_comments`)
    .select('id, author, body, created_at')
    .eq(column(record.kind), record.id)
    .order('created_at');
  if (error) throw new Error(error.message);
  return (data ?? []) as RecordComment[];
}

export async function addComment(client: SupabaseClient, record: RecordRef, body: string): Promise<void> {
  const { error } = await client.from(`${record.kind}_comments`).insert({ [column(record.kind)]: record.id, project_id: record.projectId, body });
  if (error) throw new Error(error.message);
}

export async function listWatchers(client: SupabaseClient, record: RecordRef): Promise<string[]> {
  const { data, error } = await client.from(`${record.kind}_watchers`).select('user_id').eq(column(record.kind), record.id).order('created_at');
  if (error) throw new Error(error.message);
  return ((data ?? []) as { user_id: string }[]).map((row) => row.user_id);
}

/** Adds a watcher on behalf of the signed-in user (`addedBy`). */
export async function addWatcher(client: SupabaseClient, record: RecordRef, userId: string, addedBy: string): Promise<void> {
  const { error } = await client
    .from(`${record.kind}_watchers`)
    .insert({ [column(record.kind)]: record.id, user_id: userId, project_id: record.projectId, added_by: addedBy });
  if (error) throw new Error(error.message);
}

export async function removeWatcher(client: SupabaseClient, record: RecordRef, userId: string): Promise<void> {
  const { error } = await client.from(`${record.kind}_watchers`).delete().eq(column(record.kind), record.id).eq('user_id', userId);
  if (error) throw new Error(error.message);
}
