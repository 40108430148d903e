// Display thumbnails of sheet cards: cached, shared and rendered off the interface thread.
import type { SupabaseClient } from '@supabase/supabase-js';
import pdfiumWasmUrl from '@embedpdf/pdfium/pdfium.wasm?url';
import { lazyOfflineKv } from '../../core/offline/offlineStore';
import { PDFiumEngine } from '../../editor/documents/pdfiumEngine';
import type { SheetRecord } from '../sheetRecord';
import { DRAWINGS_BUCKET } from '../sheetService';
import { renderCadThumbnail } from './cadThumbnail';
import { renderThumbnail, THUMBNAIL_MAX_PX } from './renderThumbnail';
import { ThumbnailCache, thumbnailKey } from './thumbnailCache';
import { ThumbnailWorkerClient } from './thumbnailWorkerClient';
import { uiText } from '../../core/i18n/i18n';

type ThumbnailSheet = Pick<SheetRecord, 'id' | 'storagePath' | 'fileType'>;

const IMAGE_MIME: Partial<Record<SheetRecord['fileType'], string>> = { jpg: 'image/jpeg', png: 'image/png', webp: 'image/webp' };

const cache = new ThumbnailCache({ kv: typeof indexedDB === 'undefined' ? null : lazyOfflineKv });
let workerClient: ThumbnailWorkerClient | null = null;
let pageEngine: Promise<PDFiumEngine> | null = null;

function inPageEngine(): Promise<PDFiumEngine> {
  pageEngine ??= (async () => {
    const engine = new PDFiumEngine();
    await engine.init({ wasmUrl: pdfiumWasmUrl });
    return engine;
  })().catch((error: unknown) => {
    pageEngine = null;
    throw error;
  });
  return pageEngine;
}

function render(bytes: Uint8Array, mime: string | undefined): Promise<string> {
  if (typeof Worker === 'undefined') return renderThumbnail(bytes, THUMBNAIL_MAX_PX, mime, inPageEngine);
  workerClient ??= new ThumbnailWorkerClient(
    () => new Worker(new URL('./sheetThumbnailWorker.ts', import.meta.url), { type: 'module', name: 'sheetThumbnailWorker' }),
  );
  return workerClient.render(bytes, THUMBNAIL_MAX_PX, mime);
}

/** Whether a card can show a rendered thumbnail (PDFs, images and DXF drawings with a stored file). */
export function hasDisplayThumbnail(sheet: ThumbnailSheet): boolean {
  return Boolean(sheet.storagePath) && (sheet.fileType === 'pdf' || sheet.fileType === 'dxf' || sheet.fileType in IMAGE_MIME);
}

/** The sheet's thumbnail as a data URL, or null when there is none or it could not be made. */
export function sheetThumbnail(client: SupabaseClient, sheet: ThumbnailSheet): Promise<string | null> {
  if (!hasDisplayThumbnail(sheet)) return Promise.resolve(null);
  return cache.get(thumbnailKey(sheet), async () => {
    const { data, error } = await client.storage.from(DRAWINGS_BUCKET).download(sheet.storagePath!);
    if (error || !data) throw new Error(error?.message ?? uiText('sheets.downloadFailed'));
    const bytes = new Uint8Array(await data.arrayBuffer());
    return sheet.fileType === 'dxf' ? renderCadThumbnail(bytes, THUMBNAIL_MAX_PX) : render(bytes, IMAGE_MIME[sheet.fileType]);
  });
}
