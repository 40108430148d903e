// The backend calls of inspection items: list, status change, assignment and activity.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { ActivityRow, IssueRow } from './issueModel';

export class IssueActionError extends Error {
  constructor(
    message: string,
    /** The server's stable refusal code, e.g. "stale_status". */
    readonly refusal: string | null,
  ) {
    super(message);
  }
}

function failed(error: { message: string; details?: string | null }): IssueActionError {
  return new IssueActionError(error.message, error.details ?? null);
}

export async function listIssues(client: SupabaseClient, projectId: string): Promise<IssueRow[]> {
  const { data, error } = await client.from('issues').select('*').eq('project_id', projectId).order('number');
  if (error) throw failed(error);
  return (data ?? []) as IssueRow[];
}

/** Moves the item from the status the user sees (`expected`); the server refuses a stale one. */
export async function setIssueStatus(client: SupabaseClient, id: string, status: string, expected: string): Promise<IssueRow> {
  const { data, error } = await client.rpc('set_issue_status', { p_id: id, p_status: status, p_expected: expected });
  if (error) throw failed(error);
  return data as IssueRow;
}

export async function listIssueActivity(client: SupabaseClient, issueId: string): Promise<ActivityRow[]> {
  const { data, error } = await client.from('issue_activity').select('*').eq('issue_id', issueId).order('created_at');
  if (error) throw failed(error);
  return (data ?? []) as ActivityRow[];
}

export interface NewIssue {
  sheet: string;
  page: number;
  x: number;
  y: number;
  title: string;
  description: string;
  priority: string;
  assignee: string | null;
  due: string | null;
}

/** Pins a new item on the sheet; the server numbers it and derives its project and chain from the sheet. */
export async function createIssue(client: SupabaseClient, issue: NewIssue): Promise<IssueRow> {
  const { data, error } = await client.rpc('create_issue', {
    p_sheet: issue.sheet,
    p_page: issue.page,
    p_x: issue.x,
    p_y: issue.y,
    p_title: issue.title,
    p_desc: issue.description,
    p_priority: issue.priority,
    p_assignee: issue.assignee,
    p_due: issue.due,
  });
  if (error) throw failed(error);
  return data as IssueRow;
}

export interface StampRow {
  id: string;
  code: string;
  label: string;
  color: string;
}

/** The project's inspection types, by code. */
export async function listStamps(client: SupabaseClient, projectId: string): Promise<StampRow[]> {
  const { data, error } = await client.from('issue_stamps').select('id, code, label, color').eq('project_id', projectId).order('code');
  if (error) throw failed(error);
  return (data ?? []) as StampRow[];
}

/** Adds a type; the server stores the code upper-cased without spaces and gives it the default colour. */
export async function addStamp(client: SupabaseClient, projectId: string, code: string, label: string): Promise<void> {
  const { error } = await client.from('issue_stamps').insert({ project_id: projectId, code, label });
  if (error) throw failed(error);
}

export async function deleteStamp(client: SupabaseClient, stampId: string): Promise<void> {
  const { error } = await client.from('issue_stamps').delete().eq('id', stampId);
  if (error) throw failed(error);
}

/** A typed code is 1 to 3 characters (code points) once trimmed. */
export function isStampCode(typed: string): boolean {
  const length = [...typed.trim()].length;
  return length >= 1 && length <= 3;
}

/** The items of the projects assigned to the user (the server filters). */
export async function listAssignedIssues(client: SupabaseClient, projectIds: readonly string[], userId: string): Promise<IssueRow[]> {
  if (projectIds.length === 0) return [];
  const { data, error } = await client
    .from('issues')
    .select('*')
    .in('project_id', [...projectIds])
    .eq('assignee', userId)
    .order('number');
  if (error) throw failed(error);
  return (data ?? []) as IssueRow[];
}
