// Publishing, retracting and reviewing rows. Each returns the number of rows the server changed,
// which is what the user is told (not the number of ids asked for).
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { ReviewStatus } from '../editor/annotations/annotation';
import type { Backend } from './markupService';
import { uiText } from '../core/i18n/i18n';

function changed(data: unknown): number {
  return typeof data === 'number' && Number.isFinite(data) ? data : 0;
}

async function call(client: SupabaseClient, name: string, args: Record<string, unknown>, fallback: string): Promise<number> {
  const { data, error } = await client.rpc(name, args);
  if (error) throw new Error(errorMessage(error, fallback));
  return changed(data);
}

export function publishByAnn(client: Backend, sheetId: string, annIds: readonly string[], publish: boolean): Promise<number> {
  if (!client || annIds.length === 0) return Promise.resolve(0);
  return call(client, 'publish_markups_by_ann', { p_sheet: sheetId, p_ann_ids: annIds, p_publish: publish }, uiText('sync.publishChangeFailed'));
}

export function publishByRow(client: Backend, rowIds: readonly string[], publish: boolean): Promise<number> {
  if (!client || rowIds.length === 0) return Promise.resolve(0);
  return call(client, 'publish_markups', { p_ids: rowIds, p_publish: publish }, uiText('sync.publishChangeFailed'));
}

/**
 * Review status of the published rows among the annotation ids. Only rows of the given sheet are
 * chosen: annotation ids are unique per sheet, not per project, so the same id on another sheet
 * (a carried-forward copy, say) must not change with it.
 */
export async function setReviewOfPublished(client: Backend, sheetId: string, annIds: readonly string[], status: ReviewStatus): Promise<number> {
  if (!client || annIds.length === 0) return 0;
  const { data, error } = await client
    .from('markups')
    .select('id')
    .eq('sheet_id', sheetId)
    .in('ann_id', annIds)
    .is('deleted_at', null)
    .eq('visibility', 'published');
  if (error) throw new Error(errorMessage(error, uiText('sync.reviewChangeFailed')));
  const ids = (data as { id: string }[]).map((r) => r.id);
  if (ids.length === 0) return 0;
  return call(client, 'set_markup_review', { p_ids: ids, p_status: status }, uiText('sync.reviewChangeFailed'));
}
