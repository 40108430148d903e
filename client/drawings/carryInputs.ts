// What the server's carry-forward needs to know about the two files: the first page of each (size,
// crop box, rotation) and the ids the new file already embeds. The transform itself is the engine's,
// run by the server, so the preview and the carry move and skip the same markups.
import type { SupabaseClient } from '@supabase/supabase-js';
import { PDFDocument } from 'pdf-lib';
import { errorMessage } from '../core/backend/backendClient';
import { uiText } from '../core/i18n/i18n';
import type { Annotation } from '../editor/annotations/annotation';
import { deserialize } from '../export/pdfSerializer';
import type { SheetFileType } from './sheetRecord';
import { DRAWINGS_BUCKET } from './sheetService';

/** A page as the PDF states it, in points; crop offsets from the media box origin. */
export interface CarryPageFrame {
  width: number;
  height: number;
  cropX: number;
  cropY: number;
  cropWidth: number;
  cropHeight: number;
  /** Degrees, any multiple of 90. */
  rotation: number;
}

export type CarryFlag = 'scale-adjusted' | 'rotation-mismatch';

export interface CarryPlan {
  count: number;
  flag: CarryFlag | null;
}

/** The optional arguments of `carry_forward_markups` and `preview_carry_forward`. */
export interface CarryArguments {
  p_from_page?: CarryPageFrame;
  p_to_page?: CarryPageFrame;
  p_present_ids?: string[];
}

export interface CarrySide {
  storagePath: string | null;
  fileType: SheetFileType;
}

/** Ids present in a file's embedded list: each record's id and the id it was carried from. */
export function presentIds(annotations: readonly Annotation[]): Set<string> {
  const ids = new Set<string>();
  for (const a of annotations) {
    ids.add(a.id);
    const from = (a as { carriedFrom?: unknown }).carriedFrom;
    if (typeof from === 'string') ids.add(from);
  }
  return ids;
}

export async function firstPageFrame(bytes: Uint8Array): Promise<CarryPageFrame> {
  const page = (await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false })).getPage(0);
  const media = page.getMediaBox();
  const crop = page.getCropBox();
  return {
    width: media.width,
    height: media.height,
    cropX: crop.x - media.x,
    cropY: crop.y - media.y,
    cropWidth: crop.width,
    cropHeight: crop.height,
    rotation: page.getRotation().angle,
  };
}

async function download(client: SupabaseClient, path: string): Promise<Uint8Array> {
  const { data, error } = await client.storage.from(DRAWINGS_BUCKET).download(path);
  if (error || !data) throw new Error(errorMessage(error, uiText('uploads.previousDownloadFailed')));
  return new Uint8Array(await data.arrayBuffer());
}

/**
 * The arguments for carrying from `head` into a new file. Between two PDFs: both first pages and
 * the new file's embedded ids; otherwise none (the pages count as equal). Rejects when the head's
 * file cannot be downloaded or either PDF cannot be read.
 */
export async function carryArguments(client: SupabaseClient, head: CarrySide, newBytes: Uint8Array, newType: SheetFileType): Promise<CarryArguments> {
  if (head.fileType !== 'pdf' || newType !== 'pdf' || !head.storagePath) return {};
  const oldBytes = await download(client, head.storagePath);
  const [fromPage, toPage] = await Promise.all([firstPageFrame(oldBytes), firstPageFrame(newBytes)]);
  const present = presentIds((await deserialize(newBytes)).annotations);
  return { p_from_page: fromPage, p_to_page: toPage, p_present_ids: [...present] };
}
