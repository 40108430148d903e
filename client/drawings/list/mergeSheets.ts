// Several selected drawings as one new PDF drawing, uploaded like any other file.
import type { SupabaseClient } from '@supabase/supabase-js';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { mergeDocuments, type MergeItem } from '../../export/mergeDocuments';
import { mimeOf, type SheetRecord } from '../sheetRecord';
import { downloadSheetFile } from '../sheetService';
import { uploadSheetVersion } from '../uploadSheetVersion';
import type { UploadTransport } from '../uploadTransport';
import { uiText } from '../../core/i18n/i18n';

export const mergeFailed = () => uiText('sheetlist.mergeFailed');
export const mergeNoProject = () => uiText('sheetlist.mergeNoProject');
export const mergeTooFew = () => uiText('sheetlist.mergeTooFew');
export const mergeSideFormat = () => uiText('sheetlist.mergeSideFormat');
export const mergeNameMissing = () => uiText('sheetlist.mergeNameMissing');
export const mergeUnreadable = () => uiText('sheetlist.mergeUnreadable');

const SIDE_FORMATS: readonly string[] = ['ifc', 'dxf'];

export const isSideFormat = (sheet: Pick<SheetRecord, 'fileType'>): boolean => SIDE_FORMATS.includes(sheet.fileType);

export interface MergeRequest {
  projectId: string;
  /** The project's current sheets; null when the project is gone. */
  projectSheets: readonly SheetRecord[] | null;
  /** In selection order. */
  selectedIds: readonly string[];
  name: string;
  setName: string;
  transport: UploadTransport;
}

export interface MergeOutcome {
  sheet: SheetRecord;
  /** Names of the drawings that could not be read and are not in the result. */
  skipped: string[];
}

export async function mergeSheets(client: SupabaseClient, request: MergeRequest): Promise<MergeOutcome> {
  if (!request.projectSheets) throw new Error(mergeNoProject());
  const name = request.name.trim();
  if (!name) throw new Error(mergeNameMissing());
  const byId = new Map(request.projectSheets.map((sheet) => [sheet.id, sheet]));
  const chosen = request.selectedIds.map((id) => byId.get(id)).filter((sheet): sheet is SheetRecord => sheet !== undefined);
  if (chosen.length < 2) throw new Error(mergeTooFew());
  if (chosen.some(isSideFormat)) throw new Error(mergeSideFormat());

  const items: MergeItem[] = [];
  for (const sheet of chosen) {
    const file = await downloadSheetFile(client, sheet).catch(() => null);
    if (!file) throw new Error(uiText('sheetlist.mergeDownloadFailed', { name: sheet.name }));
    items.push({ bytes: file.data, mime: mimeOf(sheet.fileType) });
  }
  const merged = await mergeDocuments(items).catch((failure: unknown) => {
    diagnostics().warn('sheets', 'Merge read nothing', { error: String(failure) });
    throw new Error(mergeUnreadable());
  });
  const file = new File([merged.pdfBytes as BlobPart], `${name}.pdf`, { type: 'application/pdf' });
  const sheet = await uploadSheetVersion(client, {
    projectId: request.projectId,
    file,
    setName: request.setName,
    carryForward: false,
    transport: request.transport,
  });
  return { sheet, skipped: merged.skipped.map((entry) => chosen[entry.index]!.name) };
}
