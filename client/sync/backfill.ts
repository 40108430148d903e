// One-time import of the markups embedded in a sheet's PDF into its rows, for sheets that never had
// a row (files marked up before the sheet was stored on the server).
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { Annotation } from '../editor/annotations/annotation';
import { annotationToRow } from './markupRows';
import { countSheetRows } from './markupService';
import { uiText } from '../core/i18n/i18n';

export interface BackfillResult {
  migrated: number;
  ran: boolean;
}

const SKIPPED: BackfillResult = { migrated: 0, ran: false };

/**
 * `readEmbedded` yields the file's embedded markups (strictly read), or null when there is no file
 * or it carried none. The first failed import stops the loop; the count is recomputed either way.
 */
export async function backfillSheet(
  client: SupabaseClient,
  sheetId: string,
  readEmbedded: () => Promise<readonly Annotation[] | null>,
): Promise<BackfillResult> {
  const existing = await countSheetRows(client, sheetId);
  if (existing === null || existing > 0) return SKIPPED;
  const embedded = await readEmbedded();
  if (!embedded || embedded.length === 0) return SKIPPED;
  let migrated = 0;
  try {
    for (const a of embedded) {
      const row = annotationToRow(a, sheetId, '');
      const { fileId: _file, sheetId: _sheet, ...payload } = row.payload;
      const { error } = await client.rpc('backfill_markup', {
        p_sheet: sheetId,
        p_ann_id: row.ann_id,
        p_kind: row.kind,
        p_payload: payload,
        p_page_index: row.page_index,
        p_layer: row.layer,
        p_review_status: row.review_status,
        p_author: null,
      });
      if (error) throw new Error(errorMessage(error, uiText('sync.fetchFailed')));
      migrated += 1;
    }
  } finally {
    await client.rpc('recount_sheet_markups', { p_sheet: sheetId });
  }
  return { migrated, ran: true };
}
