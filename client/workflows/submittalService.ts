// The backend calls of submittals: list, create, status, ball-in-court, reviewers, reviews,
// compile, activity, delete and the submittals that wait for a user. Refusals keep the server's stable code (e.g. "stale_status").
import type { SupabaseClient } from '@supabase/supabase-js';
import { IssueActionError } from './issueService';
import { awaitsUser, type ReviewRow, type SubmittalActivityRow, type SubmittalRow } from './submittalModel';

function failed(error: { message: string; details?: string | null }): IssueActionError {
  return new IssueActionError(error.message, error.details ?? null);
}

async function call<T>(client: SupabaseClient, name: string, args: Record<string, unknown>): Promise<T> {
  const { data, error } = await client.rpc(name, args);
  if (error) throw failed(error);
  return data as T;
}

export async function listSubmittals(client: SupabaseClient, projectId: string): Promise<SubmittalRow[]> {
  const { data, error } = await client.from('submittal_items').select('*').eq('project_id', projectId).order('number');
  if (error) throw failed(error);
  return (data ?? []) as SubmittalRow[];
}

export interface NewSubmittal {
  title: string;
  type: string;
  specSection: string | null;
  discipline: string | null;
  due: string | null;
  sheetId: string | null;
}

export function createSubmittal(client: SupabaseClient, projectId: string, input: NewSubmittal): Promise<SubmittalRow> {
  return call(client, 'create_submittal', {
    p_project: projectId,
    p_title: input.title,
    p_spec_section: input.specSection,
    p_type: input.type,
    p_discipline: input.discipline,
    p_due: input.due,
    p_sheet: input.sheetId,
    p_page: input.sheetId ? 0 : null,
    p_x: input.sheetId ? 0 : null,
    p_y: input.sheetId ? 0 : null,
  });
}

/** Moves the submittal from the status the user sees (`expected`); the server refuses a stale one. */
export function setSubmittalStatus(client: SupabaseClient, id: string, status: string, expected: string): Promise<SubmittalRow> {
  return call(client, 'set_submittal_status', { p_id: id, p_status: status, p_expected: expected });
}

export function setSubmittalBall(client: SupabaseClient, id: string, ball: string | null): Promise<SubmittalRow> {
  return call(client, 'set_submittal_ball', { p_id: id, p_ball: ball });
}

export function compileSubmittal(client: SupabaseClient, id: string, disposition: string): Promise<SubmittalRow> {
  return call(client, 'compile_submittal', { p_id: id, p_disposition: disposition });
}

export function addReviewer(client: SupabaseClient, itemId: string, reviewer: string, sequence: number): Promise<ReviewRow> {
  return call(client, 'add_submittal_reviewer', { p_item: itemId, p_reviewer: reviewer, p_sequence: sequence });
}

/** Deletes a pending review; an answered one is kept and marked withdrawn. */
export function removeReviewer(client: SupabaseClient, reviewId: string): Promise<ReviewRow | null> {
  return call(client, 'remove_submittal_reviewer', { p_review: reviewId });
}

export function submitReview(client: SupabaseClient, reviewId: string, response: string, comment: string | null): Promise<ReviewRow> {
  return call(client, 'submit_review', { p_review: reviewId, p_response: response, p_comment: comment });
}

export async function listReviews(client: SupabaseClient, itemId: string): Promise<ReviewRow[]> {
  const { data, error } = await client.from('submittal_reviews').select('*').eq('item_id', itemId).order('sequence_order');
  if (error) throw failed(error);
  return (data ?? []) as ReviewRow[];
}

export async function listSubmittalActivity(client: SupabaseClient, itemId: string): Promise<SubmittalActivityRow[]> {
  const { data, error } = await client.from('submittal_activity').select('*').eq('item_id', itemId).order('created_at');
  if (error) throw failed(error);
  return (data ?? []) as SubmittalActivityRow[];
}

export async function deleteSubmittal(client: SupabaseClient, id: string): Promise<void> {
  const { error } = await client.from('submittal_items').delete().eq('id', id);
  if (error) throw failed(error);
}

/**
 * The open submittals of the projects that wait for the user: the ball is theirs, a returned one is
 * theirs to resubmit, or their review is up. The server filters each read to the user's rows.
 */
export async function listSubmittalsAwaiting(client: SupabaseClient, projectIds: readonly string[], userId: string): Promise<SubmittalRow[]> {
  if (projectIds.length === 0) return [];
  const ids = [...projectIds];
  const items = () => client.from('submittal_items').select('*').in('project_id', ids);
  const [held, returned, mine] = await Promise.all([
    items().eq('ball_in_court', userId),
    items().eq('created_by', userId).eq('status', 'revise'),
    client.from('submittal_reviews').select('item_id').in('project_id', ids).eq('reviewer', userId).eq('response', 'pending').is('withdrawn_at', null),
  ]);
  for (const read of [held, returned, mine]) if (read.error) throw failed(read.error);
  const reviewed = [...new Set(((mine.data ?? []) as { item_id: string }[]).map((r) => r.item_id))];
  let inReview: SubmittalRow[] = [];
  let pending: ReviewRow[] = [];
  if (reviewed.length > 0) {
    const [rows, reviews] = await Promise.all([
      client.from('submittal_items').select('*').in('id', reviewed).in('status', ['open', 'inReview']),
      client.from('submittal_reviews').select('*').in('item_id', reviewed).eq('response', 'pending').is('withdrawn_at', null),
    ]);
    for (const read of [rows, reviews]) if (read.error) throw failed(read.error);
    inReview = (rows.data ?? []) as SubmittalRow[];
    pending = (reviews.data ?? []) as ReviewRow[];
  }
  const byId = new Map<string, SubmittalRow>();
  for (const row of [...((held.data ?? []) as SubmittalRow[]), ...((returned.data ?? []) as SubmittalRow[]), ...inReview]) byId.set(row.id, row);
  return [...byId.values()].filter((row) =>
    awaitsUser(
      row,
      pending.filter((r) => r.item_id === row.id),
      userId,
    ),
  );
}
