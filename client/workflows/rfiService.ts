// The backend calls of RFIs: list, create (with the older procedure as fallback), status, answer,
// ball-in-court, fields, deletion, and the comments, activity, watchers and attachments of one RFI.
// Every call throws an Error carrying the server's message.
import type { SupabaseClient } from '@supabase/supabase-js';
import { listAttachments, type RecordAttachment } from './recordFiles';
import { listComments, listWatchers, type RecordComment } from './recordThread';
import type { RfiActivityRow, RfiRow } from './rfiModel';

/** The protocol's code for a procedure the server does not have. */
const UNKNOWN_PROCEDURE = 'PGRST202';

interface BackendError {
  message: string;
  code?: string;
  details?: string | null;
}

export class RfiActionError extends Error {
  constructor(
    message: string,
    readonly code: string | null,
    /** The server's stable refusal code, e.g. "stale_status". */
    readonly refusal: string | null,
  ) {
    super(message);
  }
}

function failed(error: BackendError): RfiActionError {
  return new RfiActionError(error.message, error.code ?? null, error.details ?? null);
}

export async function listRfis(client: SupabaseClient, projectId: string): Promise<RfiRow[]> {
  const { data, error } = await client.from('rfis').select('*').eq('project_id', projectId).order('number');
  if (error) throw failed(error);
  return (data ?? []) as RfiRow[];
}

export interface NewRfi {
  project: string;
  subject: string;
  question: string;
  discipline: string | null;
  due: string | null;
  priority: string;
  /** The pin: a sheet of the project with its page and point. */
  pin: { sheet: string; page: number; x: number; y: number } | null;
}

/**
 * Creates an RFI through `create_rfi_v2`; a server without it (the protocol's unknown-procedure
 * code, and only that) gets `create_rfi`, which keeps no priority. Any other refusal of v2 — a
 * sheet of another project, a missing subject — is the user's error and is thrown as it is.
 */
export async function createRfi(client: SupabaseClient, rfi: NewRfi): Promise<RfiRow> {
  const args = {
    p_project: rfi.project,
    p_subject: rfi.subject,
    p_question: rfi.question,
    p_discipline: rfi.discipline,
    p_due: rfi.due,
    p_sheet: rfi.pin?.sheet ?? null,
    p_page: rfi.pin?.page ?? null,
    p_x: rfi.pin?.x ?? null,
    p_y: rfi.pin?.y ?? null,
  };
  const v2 = await client.rpc('create_rfi_v2', { ...args, p_priority: rfi.priority, p_attach_path: null, p_attach_caption: '' });
  if (!v2.error) return v2.data as RfiRow;
  if (v2.error.code !== UNKNOWN_PROCEDURE) throw failed(v2.error);
  const v1 = await client.rpc('create_rfi', args);
  if (v1.error) throw failed(v1.error);
  return v1.data as RfiRow;
}

/** Moves the RFI from the status the user sees; a stale one fails with a message beginning "conflict". */
export async function setRfiStatus(client: SupabaseClient, id: string, status: string, expected: string): Promise<RfiRow> {
  const { data, error } = await client.rpc('set_rfi_status', { p_id: id, p_status: status, p_expected: expected });
  if (error) throw failed(error);
  return data as RfiRow;
}

export async function answerRfi(client: SupabaseClient, id: string, answer: string): Promise<void> {
  const { error } = await client.rpc('answer_rfi', { p_id: id, p_answer: answer });
  if (error) throw failed(error);
}

export async function setRfiBall(client: SupabaseClient, id: string, ball: string | null): Promise<void> {
  const { error } = await client.rpc('set_rfi_ball', { p_id: id, p_ball: ball });
  if (error) throw failed(error);
}

export interface RfiFields {
  subject: string;
  question: string;
  discipline: string | null;
  due_date: string | null;
  priority: string;
}

export async function updateRfi(client: SupabaseClient, id: string, fields: RfiFields): Promise<void> {
  const { error } = await client.from('rfis').update(fields).eq('id', id);
  if (error) throw failed(error);
}

export async function deleteRfi(client: SupabaseClient, id: string): Promise<void> {
  const { error } = await client.from('rfis').delete().eq('id', id);
  if (error) throw failed(error);
}

export interface RfiThread {
  comments: RecordComment[];
  activity: RfiActivityRow[];
  /** Watching user ids. */
  watchers: string[];
  attachments: RecordAttachment[];
}

async function listOf<T>(client: SupabaseClient, table: string, columns: string, rfiId: string): Promise<T[]> {
  const { data, error } = await client.from(table).select(columns).eq('rfi_id', rfiId).order('created_at');
  if (error) throw failed(error);
  return (data ?? []) as T[];
}

/** Comments, activity, watchers and attachments of one RFI, read together. */
export async function loadRfiThread(client: SupabaseClient, rfiId: string): Promise<RfiThread> {
  const record = { kind: 'rfi' as const, id: rfiId, projectId: '' };
  const [comments, activity, watchers, attachments] = await Promise.all([
    listComments(client, record),
    listOf<RfiActivityRow>(client, 'rfi_activity', 'id, actor, kind, from_val, to_val, created_at', rfiId),
    listWatchers(client, record),
    listAttachments(client, record),
  ]);
  return { comments, activity, watchers, attachments };
}

/** Turns the answered, pinned RFI into an inspection item at its pin; answers the new item's number. */
export async function bridgeRfiToIssue(client: SupabaseClient, rfi: RfiRow, priority: string): Promise<{ id: string; number: number }> {
  const { data, error } = await client.rpc('create_issue_from_rfi', {
    p_rfi: rfi.id,
    p_title: rfi.subject,
    p_desc: rfi.answer?.trim() ? rfi.answer : (rfi.question ?? ''),
    p_priority: priority,
    p_assignee: null,
    p_due: null,
  });
  if (error) throw failed(error);
  return data as { id: string; number: number };
}

/** The RFIs of the projects whose ball is in the user's court (the server filters). */
export async function listRfisInCourt(client: SupabaseClient, projectIds: readonly string[], userId: string): Promise<RfiRow[]> {
  if (projectIds.length === 0) return [];
  const { data, error } = await client
    .from('rfis')
    .select('*')
    .in('project_id', [...projectIds])
    .eq('ball_in_court', userId)
    .order('number');
  if (error) throw failed(error);
  return (data ?? []) as RfiRow[];
}
