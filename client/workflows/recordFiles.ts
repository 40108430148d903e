// Attachments of a workflow record (an RFI or a submittal): stored at
// "{projectId}/{kind}_{recordId}__{uuid}.{ext}" in the bucket "drawings", listed from
// "<kind>_attachments". Every call throws an Error carrying the server's message.
import type { SupabaseClient } from '@supabase/supabase-js';
import { column, type RecordRef } from './recordThread';

const BUCKET = 'drawings';
/** How long a download link stays valid, in seconds. */
const SIGNED_URL_SECONDS = 3600;

export type FileRecordKind = 'rfi' | 'submittal';

export interface RecordAttachment {
  id: string;
  storage_path: string;
  caption: string | null;
  /** The e-mail of an outside respondent who sent the file through a link (submittals). */
  ext_email?: string | null;
  created_at: string;
}

/** The extension of a stored attachment: the file name's, lower-cased, else the MIME subtype without "+…", else "bin". */
export function attachmentExtension(fileName: string, mimeType: string): string {
  const dot = fileName.lastIndexOf('.');
  const fromName = dot > 0 && dot < fileName.length - 1 ? fileName.slice(dot + 1).toLowerCase() : '';
  if (/^[a-z0-9]{1,10}$/.test(fromName)) return fromName;
  const subtype = (mimeType.split('/')[1] ?? '').split('+')[0]?.toLowerCase() ?? '';
  return /^[a-z0-9.-]{1,20}$/.test(subtype) ? subtype : 'bin';
}

export function attachmentPath(projectId: string, kind: FileRecordKind, recordId: string, uuid: string, extension: string): string {
  return `${projectId}/${kind}_${recordId}__${uuid}.${extension}`;
}

/** The listed name: the caption when not blank, else the stored name without its "__{uuid}" part. */
export function attachmentName(storagePath: string, caption: string | null): string {
  if (caption && caption.trim()) return caption;
  const file = storagePath.slice(storagePath.lastIndexOf('/') + 1);
  return file.replace(/__[^.]*(\.[^.]*)?$/, '$1');
}

export type FileRecordRef = RecordRef & { kind: FileRecordKind };

export async function listAttachments(client: SupabaseClient, record: FileRecordRef): Promise<RecordAttachment[]> {
  const columns = record.kind === 'submittal' ? 'id, storage_path, caption, ext_email, created_at' : 'id, storage_path, caption, created_at';
  const { data, error } = await client.from(`${record.kind}_attachments`).select(columns).eq(column(record.kind), record.id).order('created_at');
  if (error) throw new Error(error.message);
  return (data ?? []) as unknown as RecordAttachment[];
}

/**
 * Uploads the file into the record's folder (never over another) and records it with an empty
 * caption (submittals: version 1, kind "other"); a refused record takes the file away again.
 */
export async function attachRecordFile(client: SupabaseClient, record: FileRecordRef, file: File): Promise<void> {
  const path = attachmentPath(record.projectId, record.kind, record.id, crypto.randomUUID(), attachmentExtension(file.name, file.type));
  const bucket = client.storage.from(BUCKET);
  const uploaded = await bucket.upload(path, file, { upsert: false, contentType: file.type || 'application/octet-stream' });
  if (uploaded.error) throw new Error(uploaded.error.message);
  const row: Record<string, unknown> = { [column(record.kind)]: record.id, project_id: record.projectId, storage_path: path, caption: '' };
  if (record.kind === 'submittal') Object.assign(row, { version: 1, kind: 'other' });
  const { error } = await client.from(`${record.kind}_attachments`).insert(row);
  if (error) {
    await bucket.remove([path]);
    throw new Error(error.message);
  }
}

/** A download link valid for an hour, or null when the server gives none. */
export async function attachmentUrl(client: SupabaseClient, path: string): Promise<string | null> {
  const { data, error } = await client.storage.from(BUCKET).createSignedUrl(path, SIGNED_URL_SECONDS, { download: true });
  return error ? null : data.signedUrl;
}
