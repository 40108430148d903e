// Photos of an inspection item: the original at "{projectId}/issue_{issueId}__{uuid}.{ext}", a
// downscaled JPEG beside it for quick display, the capture time from the camera's EXIF block, and
// a phase (before / after the repair, or general). Every call throws an Error with the server's message.
import type { SupabaseClient } from '@supabase/supabase-js';
import { uiText } from '../core/i18n/i18n';
import { photoTakenAt } from './photoExif';

const BUCKET = 'drawings';
/** How long a display link stays valid, in seconds. */
const SIGNED_URL_SECONDS = 3600;
/** The longer side of the display copy, in pixels. */
export const INLINE_MAX_SIDE = 1600;
const INLINE_QUALITY = 0.8;
/** Types the display copy is made from (and the only types the server keeps as photos). */
const RASTER_TYPES = new Set(['image/jpeg', 'image/png', 'image/webp', 'image/gif', 'image/bmp']);

export type PhotoPhase = 'before' | 'after' | null;
export const PHOTO_PHASES = ['before', 'after', null] as const;

export interface IssuePhoto {
  id: string;
  storage_path: string;
  inline_path: string | null;
  caption: string | null;
  phase: PhotoPhase;
  width: number | null;
  height: number | null;
  taken_at: string | null;
  created_at: string;
}

/** The MIME subtype without "+…" ("jpeg" → "jpg"), else the file name's extension, else "jpg". */
export function photoExtension(fileName: string, mimeType: string): string {
  const subtype = (mimeType.split('/')[1] ?? '').split('+')[0]!.toLowerCase();
  if (/^[a-z0-9.-]{1,20}$/.test(subtype)) return subtype === 'jpeg' ? 'jpg' : subtype;
  const dot = fileName.lastIndexOf('.');
  const fromName = dot > 0 ? fileName.slice(dot + 1).toLowerCase() : '';
  return /^[a-z0-9]{1,10}$/.test(fromName) ? fromName : 'jpg';
}

export function photoPaths(projectId: string, issueId: string, uuid: string, extension: string) {
  const stem = `${projectId}/issue_${issueId}__${uuid}`;
  return { original: `${stem}.${extension}`, inline: `${stem}_inline.jpg` };
}

/** The display copy's size: the longer side brought to 1600 px (sides rounded, at least 1); null when already small enough. */
export function inlineSize(width: number, height: number): { width: number; height: number } | null {
  const longer = Math.max(width, height);
  if (longer <= INLINE_MAX_SIDE) return null;
  const scale = INLINE_MAX_SIDE / longer;
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

interface Decoded {
  width: number;
  height: number;
  inline: Blob | null;
}

/** Decodes the picture upright (its EXIF orientation applied) and makes the display copy when it is large. */
async function decodeForDisplay(file: Blob): Promise<Decoded | null> {
  if (!RASTER_TYPES.has(file.type)) return null;
  const bitmap = await createImageBitmap(file, { imageOrientation: 'from-image' });
  try {
    const scaled = inlineSize(bitmap.width, bitmap.height);
    if (!scaled) return { width: bitmap.width, height: bitmap.height, inline: null };
    const canvas = new OffscreenCanvas(scaled.width, scaled.height);
    canvas.getContext('2d')!.drawImage(bitmap, 0, 0, scaled.width, scaled.height);
    const inline = await canvas.convertToBlob({ type: 'image/jpeg', quality: INLINE_QUALITY });
    return { ...scaled, inline };
  } finally {
    bitmap.close();
  }
}

export interface PhotoTarget {
  issueId: string;
  projectId: string;
}

/**
 * Stores the original (never over another file), then, best effort, the display copy and the
 * capture time, then the row; a refused row takes every uploaded file away again.
 */
export async function addIssuePhoto(client: SupabaseClient, target: PhotoTarget, file: File, phase: PhotoPhase): Promise<void> {
  // Only raster pictures are photos: an SVG or a page could carry script onto the app's origin.
  if (!RASTER_TYPES.has(file.type)) throw new Error(uiText('issues.photoNotImage'));
  const bucket = client.storage.from(BUCKET);
  const paths = photoPaths(target.projectId, target.issueId, crypto.randomUUID(), photoExtension(file.name, file.type));
  const uploaded = await bucket.upload(paths.original, file, { upsert: false, contentType: file.type || 'application/octet-stream' });
  if (uploaded.error) throw new Error(uploaded.error.message);
  const stored = [paths.original];
  const row: Record<string, unknown> = { issue_id: target.issueId, project_id: target.projectId, storage_path: paths.original, caption: '', phase };
  try {
    const decoded = await decodeForDisplay(file);
    if (decoded) {
      Object.assign(row, { width: decoded.width, height: decoded.height });
      if (decoded.inline) {
        const copy = await bucket.upload(paths.inline, decoded.inline, { upsert: false, contentType: 'image/jpeg' });
        if (!copy.error) {
          stored.push(paths.inline);
          row.inline_path = paths.inline;
        }
      }
    }
  } catch {
    // A picture the browser cannot decode is still kept, without a display copy.
  }
  if (file.type === 'image/jpeg') {
    const takenAt = await photoTakenAt(new Uint8Array(await file.slice(0, 256 * 1024).arrayBuffer()));
    if (takenAt) row.taken_at = takenAt;
  }
  const { error } = await client.from('issue_photos').insert(row);
  if (error) {
    await bucket.remove(stored);
    throw new Error(error.message);
  }
}

export async function listIssuePhotos(client: SupabaseClient, issueId: string): Promise<IssuePhoto[]> {
  const { data, error } = await client.from('issue_photos').select('*').eq('issue_id', issueId).order('created_at');
  if (error) throw new Error(error.message);
  return (data ?? []) as IssuePhoto[];
}

export async function setPhotoPhase(client: SupabaseClient, photoId: string, phase: PhotoPhase): Promise<void> {
  const { error } = await client.from('issue_photos').update({ phase }).eq('id', photoId);
  if (error) throw new Error(error.message);
}

/**
 * The picture's bytes as a local object URL (the caller revokes it), so it shows wherever the page
 * may fetch from the backend, whatever origins images may come from; null when it cannot be read.
 */
export async function photoObjectUrl(client: SupabaseClient, path: string): Promise<string | null> {
  const { data, error } = await client.storage.from(BUCKET).download(path);
  return error || !data ? null : URL.createObjectURL(data);
}

/** A link to each original valid for an hour (null where the server gives none). */
export async function photoUrls(client: SupabaseClient, paths: readonly string[]): Promise<Map<string, string | null>> {
  const urls = new Map<string, string | null>();
  await Promise.all(
    paths.map(async (path) => {
      const { data, error } = await client.storage.from(BUCKET).createSignedUrl(path, SIGNED_URL_SECONDS);
      urls.set(path, error ? null : data.signedUrl);
    }),
  );
  return urls;
}

/** Photos in display groups: before, after, general; empty groups left out. */
export function photoGroups(photos: readonly IssuePhoto[]): { phase: PhotoPhase; photos: IssuePhoto[] }[] {
  return PHOTO_PHASES.map((phase) => ({ phase, photos: photos.filter((p) => (p.phase ?? null) === phase) })).filter((g) => g.photos.length > 0);
}
