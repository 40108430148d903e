// The editor's markup loader for a project sheet: the sheet's rows, and for an editable PDF sheet
// without any row the one-time import of the markups embedded in its file first.
import type { SupabaseClient } from '@supabase/supabase-js';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Annotation } from '../editor/annotations/annotation';
import { backfillSheet } from './backfill';
import { readSheetMarkups } from './markupService';

export interface MarkupSourceFile {
  fileName: string;
  originalBuffer: Uint8Array;
}

export function sheetMarkupSource(
  client: SupabaseClient,
  sheetId: string,
  editable: boolean,
  /** Told how many stored rows could not be read as markups (they are left out). */
  onSkipped: (count: number) => void = () => {},
): (file: MarkupSourceFile) => Promise<readonly Annotation[]> {
  let backfill: Promise<unknown> | null = null;
  const load = async () => {
    const { records, skipped } = await readSheetMarkups(client, sheetId);
    if (skipped.length > 0) onSkipped(skipped.length);
    return records;
  };
  return async (file) => {
    const rows = await load();
    if (rows.length > 0 || !editable || !/\.pdf$/i.test(file.fileName)) return rows;
    backfill ??= backfillSheet(client, sheetId, async () => {
      const { deserializeStrict } = await import('../export/pdfSerializer');
      const { annotations, hadData } = await deserializeStrict(file.originalBuffer);
      return hadData ? annotations : null;
    }).then(
      (result) => result.ran && diagnostics().info('markup', '내장 마크업 가져오기', { migrated: result.migrated }),
      // A file whose embedded data cannot be imported opens without it.
      (error: unknown) => diagnostics().warn('markup', '내장 마크업 가져오기 실패', { err: String(error) }),
    );
    await backfill;
    return load();
  };
}
