// A drawing sheet version as the views use it, built from one `sheets` row.
import { DEFAULT_SHEET_SCALE, UNSORTED_SET_NAME } from '../core/projects/projectSummary';

export type SheetFileType = 'pdf' | 'jpg' | 'png' | 'webp' | 'ifc' | 'dxf';

export interface SheetRow {
  id: string;
  project_id: string;
  name: string;
  code?: string | null;
  set_name?: string | null;
  scale?: string | null;
  page_count?: number | null;
  sheet_no?: string | null;
  version_no?: number | null;
  is_current?: boolean | null;
  version_set_id?: string | null;
  superseded_by?: string | null;
  revision?: string | null;
  calibration?: Record<string, unknown> | null;
  discipline?: string | null;
  floor?: string | null;
  zone?: string | null;
  review_status_counts?: Record<string, number> | null;
  thumbnail_path?: string | null;
  locked_at?: string | null;
  locked_by?: string | null;
  storage_path?: string | null;
  scan_status?: string | null;
  file_type?: string | null;
  markup_count?: number | null;
  created_at?: string | null;
}

export interface SheetRecord {
  id: string;
  projectId: string;
  code: string;
  name: string;
  scale: string;
  set: string;
  markups: number;
  createdAt: string | null;
  opensEditor: boolean;
  storagePath: string | null;
  scanStatus: string;
  pageCount: number;
  fileType: SheetFileType;
  sheetNo: string | null;
  isCurrent: boolean;
  versionNo: number;
  versionSetId: string | null;
  supersededBy: string | null;
  revision: string | null;
  calibration: Record<string, unknown>;
  discipline: string | null;
  floor: string | null;
  zone: string | null;
  reviewStatusCounts: Record<string, number>;
  thumbnailPath: string | null;
  lockedAt: string | null;
  lockedBy: string | null;
}

const FILE_TYPES: readonly string[] = ['pdf', 'jpg', 'png', 'webp', 'ifc', 'dxf'];

export function toSheetRecord(row: SheetRow): SheetRecord {
  return {
    id: row.id,
    projectId: row.project_id,
    code: row.code ?? '',
    name: row.name,
    scale: row.scale || DEFAULT_SHEET_SCALE,
    set: row.set_name || UNSORTED_SET_NAME,
    markups: row.markup_count ?? 0,
    createdAt: row.created_at ?? null,
    opensEditor: Boolean(row.storage_path),
    storagePath: row.storage_path ?? null,
    scanStatus: row.scan_status ?? 'clean',
    pageCount: row.page_count ?? 1,
    fileType: FILE_TYPES.includes(row.file_type ?? '') ? (row.file_type as SheetFileType) : 'pdf',
    sheetNo: row.sheet_no ?? null,
    isCurrent: row.is_current ?? true,
    versionNo: row.version_no ?? 1,
    versionSetId: row.version_set_id ?? null,
    supersededBy: row.superseded_by ?? null,
    revision: row.revision ?? null,
    calibration: row.calibration ?? {},
    discipline: row.discipline ?? null,
    floor: row.floor ?? null,
    zone: row.zone ?? null,
    reviewStatusCounts: row.review_status_counts ?? {},
    thumbnailPath: row.thumbnail_path ?? null,
    lockedAt: row.locked_at ?? null,
    lockedBy: row.locked_by ?? null,
  };
}

/** The stored type of a chosen file: by name first for the side formats, then MIME or extension. */
export function fileTypeOf(name: string, mime: string): SheetFileType {
  const lower = name.toLowerCase();
  if (lower.endsWith('.ifc')) return 'ifc';
  if (mime === 'application/dxf' || mime === 'image/vnd.dxf' || lower.endsWith('.dxf')) return 'dxf';
  if (mime === 'image/jpeg' || lower.endsWith('.jpg') || lower.endsWith('.jpeg')) return 'jpg';
  if (mime === 'image/png' || lower.endsWith('.png')) return 'png';
  if (mime === 'image/webp' || lower.endsWith('.webp')) return 'webp';
  return 'pdf';
}

const MIME_OF: Record<SheetFileType, string> = {
  pdf: 'application/pdf',
  jpg: 'image/jpeg',
  png: 'image/png',
  webp: 'image/webp',
  ifc: 'application/octet-stream',
  dxf: 'application/octet-stream',
};

export function mimeOf(type: SheetFileType): string {
  return MIME_OF[type];
}

/** The sheet name of an uploaded file: its name without a drawing or image extension. */
export function baseNameOf(fileName: string): string {
  return fileName.replace(/\.(pdf|jpe?g|png|webp)$/i, '');
}

/** The chain key of an update upload: only ".pdf" is dropped, so "A-101.PNG" stays a distinct chain. */
export function updateChainKeyOf(fileName: string): string {
  return fileName.replace(/\.pdf$/i, '');
}

/** The stored file of a sheet version; every type uses the ".pdf" suffix. */
export function sheetStoragePath(projectId: string, sheetId: string, versionNo: number): string {
  return `${projectId}/${sheetId}__v${versionNo}.pdf`;
}

/** "{name}.{ext}" as the editor receives a stored file. */
export function editorFileName(sheet: Pick<SheetRecord, 'name' | 'fileType'>): string {
  return `${sheet.name}.${sheet.fileType}`;
}
