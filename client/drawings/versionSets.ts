// Version sets: named issue batches a sheet version can belong to.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { uiText } from '../core/i18n/i18n';

export interface VersionSet {
  id: string;
  name: string;
  issueDate: string | null;
}

interface VersionSetRow {
  id: string;
  name: string;
  issue_date: string | null;
}

const toVersionSet = (row: VersionSetRow): VersionSet => ({ id: row.id, name: row.name, issueDate: row.issue_date ?? null });

/** "{name} · {issue_date}" when dated, else the name. */
export function versionSetLabel(set: VersionSet): string {
  return set.issueDate ? `${set.name} · ${set.issueDate}` : set.name;
}

/** The project's version sets, latest issue date first, undated last. */
export async function listVersionSets(client: SupabaseClient, projectId: string): Promise<VersionSet[]> {
  const { data, error } = await client
    .from('version_sets')
    .select('id, name, issue_date')
    .eq('project_id', projectId)
    .order('issue_date', { ascending: false, nullsFirst: false });
  if (error) throw new Error(errorMessage(error, uiText('sheets.versionSetsLoadFailed')));
  return (data as VersionSetRow[]).map(toVersionSet);
}

export async function createVersionSet(client: SupabaseClient, projectId: string, name: string, issueDate?: string): Promise<VersionSet> {
  const row: Record<string, unknown> = { project_id: projectId, name: name.trim() };
  if (issueDate) row.issue_date = issueDate;
  const { data, error } = await client.from('version_sets').insert(row).select('id, name, issue_date').single();
  if (error || !data) throw new Error(errorMessage(error, uiText('sheets.versionSetCreateFailed')));
  return toVersionSet(data as VersionSetRow);
}
