// Turns one chosen file into a new sheet or a new version of a chain: row first, file through the
// scan gate, then publish. A failure never leaves the new row behind (or the old head demoted).
import type { SupabaseClient } from '@supabase/supabase-js';
import { PDFDocument } from 'pdf-lib';
import { errorMessage } from '../core/backend/backendClient';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { DRAWINGS_BUCKET } from './sheetService';
import {
  baseNameOf,
  DEFAULT_SCALE,
  fileTypeOf,
  sheetStoragePath,
  toSheetRecord,
  UNSORTED_SET,
  type SheetFileType,
  type SheetRecord,
  type SheetRow,
} from './sheetRecord';
import { uploadFailureMessage, type ProgressListener, type UploadTransport } from './uploadTransport';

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
}

export const LOCKED_UPLOAD = '잠긴 도면입니다 — 새 버전을 올리려면 먼저 도면 잠금을 해제하세요.';
export const NOT_AUTHORIZED = '업로드 권한을 받지 못했습니다.';
export const SCAN_REFUSED =
  '업로드한 파일이 보안 검증을 통과하지 못했습니다. 정상 PDF/이미지(JPG·PNG·WebP) 파일인지 확인해 주세요.';

const COPIED_FROM_HEAD = ['code', 'discipline', 'floor', 'zone', 'revision'] as const;
const CHAIN_RACE = /unique|duplicate|uq_sheets_chain_version|23505/i;

/** Pages of a PDF, or null when it does not parse. */
export async function pdfPageCount(bytes: Uint8Array): Promise<number | null> {
  try {
    const count = (await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false })).getPageCount();
    return Number.isInteger(count) && count >= 1 ? count : null;
  } catch {
    return null;
  }
}

interface Chain {
  head: SheetRow | null;
  nextVersion: number;
}

async function resolveChain(client: SupabaseClient, projectId: string, key: string): Promise<Chain> {
  const { data, error } = await client
    .from('sheets')
    .select('*')
    .eq('project_id', projectId)
    .eq('sheet_no', key)
    .order('version_no', { ascending: false });
  if (error) throw new Error(errorMessage(error, '도면 버전을 확인하지 못했습니다'));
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
    set_name: options.setName || head?.set_name || UNSORTED_SET,
    scale: head?.scale || DEFAULT_SCALE,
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
    if (chain.head?.locked_at) throw new Error(LOCKED_UPLOAD);
    const { data, error } = await client.from('sheets').insert(newRow(options, key, chain, type, pages)).select('*').single();
    if (!error && data) return { chain, row: data as SheetRow };
    const message = errorMessage(error, '도면을 등록하지 못했습니다');
    // A racing uploader took this version number: read the chain again once.
    if (attempt === 0 && CHAIN_RACE.test(`${message} ${error?.code ?? ''}`)) continue;
    throw new Error(message);
  }
}

async function invokeScan(client: SupabaseClient, body: Record<string, unknown>): Promise<Record<string, unknown> | null> {
  const { data, error } = await client.functions.invoke('upload-scan', { body });
  if (error || !data || typeof data !== 'object') return null;
  return data as Record<string, unknown>;
}

async function passScanGate(client: SupabaseClient, options: UploadOptions, sheetId: string, realPath: string) {
  const granted = await invokeScan(client, { action: 'authorize', sheet_id: sheetId, real_path: realPath });
  if (typeof granted?.signedUrl !== 'string' || typeof granted.quarantine_path !== 'string') throw new Error(NOT_AUTHORIZED);
  const form = new FormData();
  form.append('cacheControl', '3600');
  form.append('', options.file);
  const sent = await options.transport(granted.signedUrl, form, (p) => options.onProgress?.(p));
  if (sent.status < 200 || sent.status > 299) throw new Error(uploadFailureMessage(sent.status, sent.body));
  options.onProgress?.(100);
  const promoted = await invokeScan(client, { action: 'promote', sheet_id: sheetId, real_path: realPath });
  if (promoted?.status !== 'clean') throw new Error(SCAN_REFUSED);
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
  await client.storage.from(DRAWINGS_BUCKET).remove([realPath]).catch(() => undefined);
  await client.from('sheets').delete().eq('id', row.id).then(undefined, () => undefined);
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
    await passScanGate(client, options, row.id, realPath);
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
    if (stored.error) throw new Error(errorMessage(stored.error, '도면 경로를 저장하지 못했습니다'));
    await rpc(client, 'publish_sheet_version', { p_new_sheet: row.id }, '새 버전을 게시하지 못했습니다');
    published = true;
    if (options.carryForward && chain.head) {
      await rpc(client, 'carry_forward_markups', { p_from_sheet: chain.head.id, p_to_sheet: row.id }, '마크업을 이어받지 못했습니다');
    }
  } catch (failure) {
    await rollBack(client, row, chain.head, published, realPath);
    throw failure;
  }

  const reread = await client.from('sheets').select('*').eq('id', row.id).single();
  if (!reread.error && reread.data) return toSheetRecord(reread.data as SheetRow);
  return toSheetRecord({ ...row, storage_path: realPath, is_current: true });
}
