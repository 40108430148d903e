// Turns one chosen file into a new sheet or a new version of a chain: row first, file through the
// scan gate, then publish. A failure never leaves the new row behind (or the old head demoted).
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { DEFAULT_SHEET_SCALE, UNSORTED_SET_NAME } from '../core/projects/projectSummary';
import { DRAWINGS_BUCKET } from './sheetService';
import { baseNameOf, fileTypeOf, sheetStoragePath, toSheetRecord, type SheetFileType, type SheetRecord, type SheetRow } from './sheetRecord';
import { carryArguments, type CarryArguments } from './carryInputs';
import { embedPublishedMarkups, type ReviewLooksSource } from './embedPublishedMarkups';
import { pdfPageCount } from './pageCount';
import { passScanGate } from './scanGate';
import type { ProgressListener, UploadTransport } from './uploadTransport';
import { uiText } from '../core/i18n/i18n';

export { notAuthorized, scanRefused } from './scanGate';
export { pdfPageCount } from './pageCount';

export interface UploadOptions {
  projectId: string;
  file: File;
  /** The chain to add a version to; the file's base name otherwise. */
  chainKey?: string;
  setName?: string;
  carryForward: boolean;
  versionSetId?: string | null;
  transport: UploadTransport;
  onProgress?: ProgressListener;
  /** Review colours for baking published markups into a new PDF version; without it nothing is baked. */
  reviewLooks?: ReviewLooksSource;
  /** Started, not awaited, with the new sheet once the upload succeeded (the stored thumbnail). */
  afterUpload?: (sheet: SheetRecord) => void;
}

export const lockedUpload = () => uiText('uploads.lockedUpload');

const COPIED_FROM_HEAD = ['code', 'discipline', 'floor', 'zone', 'revision'] as const;
// A racing uploader took the version number: the unique violation of the chain's versions.
const UNIQUE_VIOLATION = '23505';

interface Chain {
  head: SheetRow | null;
  nextVersion: number;
}

async function resolveChain(client: SupabaseClient, projectId: string, key: string): Promise<Chain> {
  const { data, error } = await client.from('sheets').select('*').eq('project_id', projectId).eq('sheet_no', key).order('version_no', { ascending: false });
  if (error) throw new Error(errorMessage(error, uiText('uploads.versionCheckFailed')));
  const rows = data as SheetRow[];
  const head = rows.find((r) => r.is_current) ?? rows[0] ?? null;
  const highest = rows.reduce((max, r) => Math.max(max, r.version_no ?? 1), 0);
  return { head, nextVersion: rows.length === 0 ? 1 : highest + 1 };
}

function newRow(options: UploadOptions, key: string, chain: Chain, type: SheetFileType, pages: number | null) {
  const { head } = chain;
  const row: Record<string, unknown> = {
    project_id: options.projectId,
    name: baseNameOf(options.file.name),
    set_name: options.setName || head?.set_name || UNSORTED_SET_NAME,
    scale: head?.scale || DEFAULT_SHEET_SCALE,
    page_count: pages ?? head?.page_count ?? 1,
    sheet_no: key,
    version_no: chain.nextVersion,
    is_current: head === null,
    file_type: type,
  };
  for (const field of COPIED_FROM_HEAD) if (head?.[field]) row[field] = head[field];
  if (options.versionSetId) row.version_set_id = options.versionSetId;
  return row;
}

async function insertVersion(client: SupabaseClient, options: UploadOptions, key: string, type: SheetFileType, pages: number | null) {
  for (let attempt = 0; ; attempt++) {
    const chain = await resolveChain(client, options.projectId, key);
    if (chain.head?.locked_at) throw new Error(lockedUpload());
    const { data, error } = await client
      .from('sheets')
      .insert(newRow(options, key, chain, type, pages))
      .select('*')
      .single();
    if (!error && data) return { chain, row: data as SheetRow };
    const message = errorMessage(error, uiText('uploads.registerFailed'));
    // A racing uploader took this version number: read the chain again once.
    if (attempt === 0 && error?.code === UNIQUE_VIOLATION) continue;
    throw new Error(message);
  }
}

async function rpc(client: SupabaseClient, name: string, args: Record<string, unknown>, fallback: string) {
  const { error } = await client.rpc(name, args);
  if (error) throw new Error(errorMessage(error, fallback));
}

async function rollBack(client: SupabaseClient, row: SheetRow, head: SheetRow | null, published: boolean, realPath: string) {
  if (published && head) {
    const { error } = await client.rpc('publish_sheet_version', { p_new_sheet: head.id });
    if (error) {
      // The new row stays current; removing it now would leave the chain without a readable head.
      diagnostics().warn('upload', '이전 버전 복원 실패', { sheet: row.id, error: error.message });
      return;
    }
  }
  await client.storage
    .from(DRAWINGS_BUCKET)
    .remove([realPath])
    .catch(() => undefined);
  await client
    .from('sheets')
    .delete()
    .eq('id', row.id)
    .then(undefined, () => undefined);
}

async function carryArgumentsOf(client: SupabaseClient, head: SheetRow, file: File, type: SheetFileType): Promise<CarryArguments> {
  try {
    return await carryArguments(client, toSheetRecord(head), new Uint8Array(await file.arrayBuffer()), type);
  } catch (failure) {
    throw new Error(`${uiText('uploads.carryForwardFailed')}: ${failure instanceof Error ? failure.message : String(failure)}`);
  }
}

export async function uploadSheetVersion(client: SupabaseClient, options: UploadOptions): Promise<SheetRecord> {
  const { file, projectId } = options;
  const type = fileTypeOf(file.name, file.type);
  const pages = type === 'pdf' ? await pdfPageCount(new Uint8Array(await file.arrayBuffer())) : 1;
  const key = options.chainKey || baseNameOf(file.name);
  const { chain, row } = await insertVersion(client, options, key, type, pages);
  const version = row.version_no ?? chain.nextVersion;
  const realPath = sheetStoragePath(projectId, row.id, version);

  try {
    await passScanGate(client, { sheetId: row.id, realPath, file, transport: options.transport, onProgress: options.onProgress });
  } catch (failure) {
    const removed = await client.from('sheets').delete().eq('id', row.id);
    if (removed.error) {
      diagnostics().warn('upload', `[uploadSheetVersion] scan-gate cleanup DELETE failed (orphaned row ${row.id}):`, {
        error: removed.error.message,
      });
    }
    throw failure;
  }

  let published = false;
  try {
    const stored = await client.from('sheets').update({ storage_path: realPath }).eq('id', row.id);
    if (stored.error) throw new Error(errorMessage(stored.error, uiText('uploads.pathSaveFailed')));
    const carry = options.carryForward && chain.head ? await carryArgumentsOf(client, chain.head, file, type) : null;
    await rpc(client, 'publish_sheet_version', { p_new_sheet: row.id }, uiText('uploads.publishFailed'));
    published = true;
    if (carry && chain.head) {
      await rpc(client, 'carry_forward_markups', { p_from_sheet: chain.head.id, p_to_sheet: row.id, ...carry }, uiText('uploads.carryForwardFailed'));
    }
  } catch (failure) {
    await rollBack(client, row, chain.head, published, realPath);
    throw failure;
  }

  if (type === 'pdf' && options.reviewLooks) {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      await embedPublishedMarkups(client, { id: row.id, storagePath: realPath }, bytes, options.reviewLooks, options.transport);
    } catch (failure) {
      // The version stands without baked markups; the editor still draws them live.
      diagnostics().warn('upload', '[uploadSheetVersion] 게시 마크업 삽입 실패', { sheet: row.id, error: String(failure) });
    }
  }

  const reread = await client.from('sheets').select('*').eq('id', row.id).single();
  const record = !reread.error && reread.data ? toSheetRecord(reread.data as SheetRow) : toSheetRecord({ ...row, storage_path: realPath, is_current: true });
  options.afterUpload?.(record);
  return record;
}
