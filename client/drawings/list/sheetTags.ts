// A project's tags and which sheets carry them.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../../core/backend/backendClient';
import { readAllRows } from '../../core/backend/readAllRows';
import { uiText } from '../../core/i18n/i18n';

export const DEFAULT_TAG_COLOR = '#6b7280';

export interface ProjectTag {
  id: string;
  name: string;
  color: string;
}

export interface VersionSet {
  id: string;
  name: string;
  issueDate: string | null;
}

export interface ProjectTags {
  /** By name. */
  tags: ProjectTag[];
  /** Tag ids of each chain (chain key = `sheet_no`, else the sheet id). */
  byChain: Map<string, string[]>;
  /** Every version id of each chain, for removing a tag from all of them. */
  chainSheetIds: Map<string, string[]>;
}

/**
 * The project's tags and the chains that carry them. A tag put on one version stays with the
 * drawing when a new version is uploaded, because links are read per chain rather than per row.
 */
export async function loadTags(client: SupabaseClient, projectId: string): Promise<ProjectTags> {
  const fallback = uiText('sheetlist.tagsLoadFailed');
  // Links and sheet rows may outnumber one answer (1,000 rows): read them whole.
  const [tags, links, rows] = await Promise.all([
    client.from('project_tags').select('id, name, color').eq('project_id', projectId).order('name', { ascending: true }),
    readAllRows<{ sheet_id: string; tag_id: string }>(
      (from, to) => client.from('sheet_tags').select('sheet_id, tag_id').eq('project_id', projectId).order('id').range(from, to),
      fallback,
    ),
    readAllRows<{ id: string; sheet_no: string | null }>(
      (from, to) => client.from('sheets').select('id, sheet_no').eq('project_id', projectId).order('id').range(from, to),
      fallback,
    ),
  ]);
  if (tags.error) throw new Error(errorMessage(tags.error, fallback));
  const chainOf = new Map<string, string>();
  const chainSheetIds = new Map<string, string[]>();
  for (const row of rows) {
    const chain = row.sheet_no || row.id;
    chainOf.set(row.id, chain);
    chainSheetIds.set(chain, [...(chainSheetIds.get(chain) ?? []), row.id]);
  }
  const byChain = new Map<string, string[]>();
  for (const link of links) {
    const chain = chainOf.get(link.sheet_id) ?? link.sheet_id;
    const ids = byChain.get(chain) ?? [];
    if (!ids.includes(link.tag_id)) byChain.set(chain, [...ids, link.tag_id]);
  }
  const list = (tags.data as { id: string; name: string; color: string | null }[]).map((tag) => ({
    id: tag.id,
    name: tag.name,
    color: tag.color || DEFAULT_TAG_COLOR,
  }));
  return { tags: list, byChain, chainSheetIds };
}

export async function createTag(client: SupabaseClient, projectId: string, name: string): Promise<ProjectTag> {
  const trimmed = name.trim();
  if (!trimmed) throw new Error(uiText('sheetlist.tagNameMissing'));
  const { data, error } = await client
    .from('project_tags')
    .insert({ project_id: projectId, name: trimmed, color: DEFAULT_TAG_COLOR })
    .select('id, name, color')
    .single();
  if (error || !data) throw new Error(errorMessage(error, uiText('sheetlist.tagCreateFailed')));
  return data as ProjectTag;
}

export async function assignTag(client: SupabaseClient, projectId: string, sheetId: string, tagId: string): Promise<void> {
  const { error } = await client.from('sheet_tags').insert({ project_id: projectId, sheet_id: sheetId, tag_id: tagId });
  if (error) throw new Error(errorMessage(error, uiText('sheetlist.tagAttachFailed')));
}

/** Removes the tag from every given version of a drawing. */
export async function removeTag(client: SupabaseClient, sheetIds: readonly string[], tagId: string): Promise<void> {
  const { error } = await client
    .from('sheet_tags')
    .delete()
    .in('sheet_id', [...sheetIds])
    .eq('tag_id', tagId);
  if (error) throw new Error(errorMessage(error, uiText('sheetlist.tagDetachFailed')));
}

export async function listVersionSets(client: SupabaseClient, projectId: string): Promise<VersionSet[]> {
  const { data, error } = await client.from('version_sets').select('id, name, issue_date').eq('project_id', projectId).order('created_at');
  if (error) throw new Error(errorMessage(error, uiText('sheets.versionSetsLoadFailed')));
  return (data as { id: string; name: string; issue_date: string | null }[]).map((row) => ({
    id: row.id,
    name: row.name,
    issueDate: row.issue_date,
  }));
}
