// Backend calls of the drawing approval line. Each throws an Error with the server's message (or
// the given fallback); the line's row feed reports every change of the sheet's lines.
import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../../core/backend/backendClient';
import { randomSuffix } from '../../notify/notificationService';
import { readApprovalLine, type ApprovalLine, type StepPlan } from './approvalModel';

async function lineCall(client: SupabaseClient, name: string, args: Record<string, unknown>, fallback: string): Promise<ApprovalLine | null> {
  const { data, error } = await client.rpc(name, args);
  if (error) throw new Error(errorMessage(error, fallback));
  return readApprovalLine(data);
}

/** The sheet's latest line, or null when none was set up. */
export function loadApprovalLine(client: SupabaseClient, sheetId: string, fallback: string): Promise<ApprovalLine | null> {
  return lineCall(client, 'get_approval_line', { p_sheet: sheetId }, fallback);
}

export async function createApprovalLine(
  client: SupabaseClient,
  sheetId: string,
  title: string,
  steps: readonly StepPlan[],
  fallback: string,
): Promise<ApprovalLine> {
  const line = await lineCall(client, 'create_approval_line', { p_sheet: sheetId, p_title: title, p_steps: steps }, fallback);
  if (!line) throw new Error(fallback);
  return line;
}

/** Approves or rejects the step (the reason is needed for a rejection). */
export async function signApprovalStep(
  client: SupabaseClient,
  lineId: string,
  step: number,
  approve: boolean,
  comment: string,
  fallback: string,
): Promise<ApprovalLine> {
  const args = { p_line: lineId, p_step: step, p_approve: approve, ...(comment.trim() ? { p_comment: comment.trim() } : {}) };
  const line = await lineCall(client, 'sign_approval_step', args, fallback);
  if (!line) throw new Error(fallback);
  return line;
}

/** A new line with the same signers; the old one stays as a record. */
export async function resetApprovalLine(client: SupabaseClient, lineId: string, fallback: string): Promise<ApprovalLine> {
  const line = await lineCall(client, 'reset_approval_line', { p_line: lineId }, fallback);
  if (!line) throw new Error(fallback);
  return line;
}

/**
 * Stamps the line's result on the sheet's markups with these annotation ids and answers their
 * review statuses as the server now holds them (annotation id → status). Markups without a row
 * (not saved yet) are not stamped.
 */
export async function applyApprovalReview(
  client: SupabaseClient,
  line: ApprovalLine,
  annIds: readonly string[],
  fallback: string,
): Promise<{ changed: number; statuses: Map<string, string> }> {
  const rows = await client.from('markups').select('id,ann_id').eq('sheet_id', line.sheetId).in('ann_id', annIds).is('deleted_at', null);
  if (rows.error) throw new Error(errorMessage(rows.error, fallback));
  const ids = ((rows.data ?? []) as Array<{ id: string }>).map((row) => row.id);
  if (ids.length === 0) return { changed: 0, statuses: new Map() };
  const { data, error } = await client.rpc('apply_approval_review', { p_line: line.id, p_ids: ids });
  if (error) throw new Error(errorMessage(error, fallback));
  const after = await client.from('markups').select('ann_id,review_status').in('id', ids);
  if (after.error) throw new Error(errorMessage(after.error, fallback));
  const statuses = new Map(
    ((after.data ?? []) as Array<{ ann_id: string; review_status: string | null }>).map((row) => [row.ann_id, row.review_status ?? 'none']),
  );
  return { changed: typeof data === 'number' ? data : 0, statuses };
}

/** Follows changes of the sheet's approval lines (signatures, a reset); the stop removes the feed. */
export async function followApprovalLines(client: SupabaseClient, sheetId: string, onChange: () => void): Promise<() => void> {
  const { data } = await client.auth.getSession();
  if (data.session) await client.realtime.setAuth(data.session.access_token);
  const channel: RealtimeChannel = client
    .channel(`approval:lines:${sheetId}:${randomSuffix(7)}`)
    .on('postgres_changes', { event: '*', schema: 'public', table: 'approval_lines', filter: `sheet_id=eq.${sheetId}` }, onChange);
  channel.subscribe();
  return () => void client.removeChannel(channel);
}
