// Reading and writing a sheet's `markups` rows. Every backend error becomes an Error carrying the
// server's message; a null client (no backend configured) gives the empty result.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { readAllRows } from '../core/backend/readAllRows';
import type { Annotation } from '../editor/annotations/annotation';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { annotationToRow, readMarkupRows, type MarkupRow, type ReadRows } from './markupRows';
import { uiText } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';

export type Backend = SupabaseClient | null;

export interface PersistResult {
  upserted: number;
  softDeleted: number;
  upsertedIds: string[];
  /** The annotation id of each upserted row, in the order of `upsertedIds`. */
  upsertedAnnIds: string[];
}

/**
 * "server-diff" deletes the user's live rows that the list no longer holds; a list of annotation
 * ids deletes exactly those (minus any that were just written).
 */
export type DeleteMode = 'server-diff' | readonly string[];

export interface PersistRequest {
  sheetId: string;
  projectId: string;
  records: readonly Annotation[];
  userId: string | null;
  mode?: DeleteMode;
  /**
   * Annotation ids this view has seen on the server (loaded or written by it). When given, the
   * server diff leaves other rows alone: a row another window of the same user created after this
   * view loaded is not this view's to delete.
   */
  known?: ReadonlySet<string>;
}

const EMPTY: PersistResult = { upserted: 0, softDeleted: 0, upsertedIds: [], upsertedAnnIds: [] };

function fail(error: unknown, fallback: TextKey): never {
  throw new Error(errorMessage(error, uiText(fallback)));
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/**
 * The sheet's live markups as records, oldest first (the editor draws them in its own order), and
 * the rows that could not be read as drawable markups (logged here; callers may tell the user).
 */
export async function readSheetMarkups(client: Backend, sheetId: string): Promise<ReadRows> {
  if (!client) return { records: [], skipped: [] };
  const rows = await readAllRows<MarkupRow>(
    (from, to) =>
      client
        .from('markups')
        .select('*')
        .eq('sheet_id', sheetId)
        .is('deleted_at', null)
        .order('created_at', { ascending: true })
        .order('id', { ascending: true })
        .range(from, to),
    uiText('sync.loadFailed'),
  );
  const read = readMarkupRows(rows);
  if (read.skipped.length > 0) {
    diagnostics().warn('markup', '읽을 수 없는 마크업 행을 건너뜀', { sheet: sheetId, annIds: read.skipped.map((row) => row.ann_id) });
  }
  return read;
}

export async function loadSheetMarkups(client: Backend, sheetId: string): Promise<Annotation[]> {
  return (await readSheetMarkups(client, sheetId)).records;
}

/** The project's live rows as stored (the project annotations view). */
export async function loadProjectMarkupRows(client: Backend, projectId: string): Promise<MarkupRow[]> {
  if (!client) return [];
  return readAllRows<MarkupRow>(
    (from, to) =>
      client
        .from('markups')
        .select('*')
        .eq('project_id', projectId)
        .is('deleted_at', null)
        .order('created_at', { ascending: true })
        .order('id', { ascending: true })
        .range(from, to),
    uiText('sync.loadFailed'),
  );
}

/** Revive, upsert, then soft-delete what the mode selects. The first failure ends it; earlier steps stay. */
export async function persistMarkups(client: Backend, request: PersistRequest): Promise<PersistResult> {
  if (!client) return EMPTY;
  const { sheetId, projectId, records, userId, mode = 'server-diff', known } = request;
  const ids = records.map((a) => a.id);
  if (ids.length > 0) {
    const revived = await client.rpc('revive_markups', { p_sheet: sheetId, p_ann_ids: ids });
    if (revived.error) fail(revived.error, 'sync.reviveFailed');
  }
  let upsertedIds: string[] = [];
  let upsertedAnnIds: string[] = [];
  if (ids.length > 0) {
    const rows = records.map((a) => ({ ...annotationToRow(a, sheetId, projectId), deleted_at: null }));
    const { data, error } = await client.from('markups').upsert(rows, { onConflict: 'sheet_id,ann_id' }).select('id, ann_id');
    if (error) fail(error, 'sync.writeFailed');
    const written = data as { id: string; ann_id: string }[];
    upsertedIds = written.map((r) => r.id);
    upsertedAnnIds = written.map((r) => r.ann_id);
  }
  const doomed = await rowsToDelete(client, { sheetId, userId, mode, known, ids: new Set(ids) });
  let softDeleted = 0;
  if (doomed.length > 0) {
    const deleted = await client.rpc('soft_delete_markups', { p_ids: doomed });
    if (deleted.error) fail(deleted.error, 'sync.removeFailed');
    softDeleted = typeof deleted.data === 'number' ? deleted.data : doomed.length;
  }
  return { upserted: upsertedIds.length, softDeleted, upsertedIds, upsertedAnnIds };
}

/** The markups added or edited since the last save, and the annotation ids removed since. */
export interface MarkupChanges {
  changed: readonly Annotation[];
  removed: readonly string[];
}

interface SavedMarkups {
  written: { id: string; ann_id: string }[];
  deleted: number;
}

/**
 * Writes a change set in one request and one transaction on the server: the changed records are
 * upserted (reviving own deletes), the removed ids soft-deleted. Nothing else is sent or read.
 */
export async function saveMarkupChanges(client: Backend, sheetId: string, projectId: string, changes: MarkupChanges): Promise<PersistResult> {
  if (!client || (changes.changed.length === 0 && changes.removed.length === 0)) return EMPTY;
  const rows = changes.changed.map((a) => {
    const { sheet_id: _sheet, project_id: _project, ...row } = annotationToRow(a, sheetId, projectId);
    return row;
  });
  const { data, error } = await client.rpc('save_markups', { p_sheet: sheetId, p_rows: rows, p_removed: changes.removed });
  if (error) fail(error, 'sync.writeFailed');
  const saved = data as SavedMarkups;
  return {
    upserted: saved.written.length,
    softDeleted: count(saved.deleted),
    upsertedIds: saved.written.map((r) => r.id),
    upsertedAnnIds: saved.written.map((r) => r.ann_id),
  };
}

async function rowsToDelete(
  client: SupabaseClient,
  args: { sheetId: string; userId: string | null; mode: DeleteMode; known?: ReadonlySet<string>; ids: ReadonlySet<string> },
): Promise<string[]> {
  const { sheetId, userId, mode, known, ids } = args;
  if (mode === 'server-diff') {
    if (!userId) return [];
    const data = await readAllRows<{ id: string; ann_id: string }>(
      (from, to) => client.from('markups').select('id, ann_id').eq('sheet_id', sheetId).eq('author', userId).is('deleted_at', null).order('id').range(from, to),
      uiText('sync.checkFailed'),
    );
    return data.filter((r) => !ids.has(r.ann_id) && (!known || known.has(r.ann_id))).map((r) => r.id);
  }
  const remainder = mode.filter((id) => !ids.has(id));
  if (remainder.length === 0) return [];
  const data = await readAllRows<{ id: string }>((from, to) => {
    let query = client.from('markups').select('id, ann_id').eq('sheet_id', sheetId).in('ann_id', remainder).is('deleted_at', null);
    if (userId) query = query.eq('author', userId);
    return query.order('id').range(from, to);
  }, uiText('sync.checkFailed'));
  return data.map((r) => r.id);
}

/** Soft delete by annotation id at once (the delete command); returns the rows the server deleted. */
export async function softDeleteByAnn(client: Backend, sheetId: string, annIds: readonly string[]): Promise<number> {
  if (!client || annIds.length === 0) return 0;
  const { data, error } = await client.rpc('soft_delete_markups_by_ann', { p_sheet: sheetId, p_ann_ids: annIds });
  if (error) fail(error, 'sync.removeFailed');
  return count(data);
}

/** An owner's change of another member's markup, saved in place; returns the rows changed. */
export async function saveOwnerEdit(client: Backend, sheetId: string, record: Annotation): Promise<number> {
  if (!client) return 0;
  const row = annotationToRow(record, sheetId, '');
  const { data, error } = await client.rpc('update_markup_content_by_ann', {
    p_sheet: sheetId,
    p_ann_id: record.id,
    p_payload: row.payload,
    p_kind: row.kind,
    p_page_index: row.page_index,
    p_layer: row.layer,
  });
  if (error) fail(error, 'sync.writeFailed');
  return count(data);
}

/** Every row of the sheet, deleted ones included; null when the count cannot be had. */
export async function countSheetRows(client: Backend, sheetId: string): Promise<number | null> {
  if (!client) return null;
  const { count: rows, error } = await client.from('markups').select('id', { count: 'exact', head: true }).eq('sheet_id', sheetId);
  return error ? null : (rows ?? null);
}
