// A project's tags and which sheets carry them.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../../core/backend/backendClient';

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

/** The project's tags by name, and each sheet's tag ids. */
export async function loadTags(client: SupabaseClient, projectId: string): Promise<{ tags: ProjectTag[]; bySheet: Map<string, string[]> }> {
  const [tags, links] = await Promise.all([
    client.from('project_tags').select('id, name, color').eq('project_id', projectId).order('name', { ascending: true }),
    client.from('sheet_tags').select('sheet_id, tag_id').eq('project_id', projectId),
  ]);
  if (tags.error) throw new Error(errorMessage(tags.error, '태그를 불러오지 못했습니다'));
  if (links.error) throw new Error(errorMessage(links.error, '태그를 불러오지 못했습니다'));
  const bySheet = new Map<string, string[]>();
  for (const link of links.data as { sheet_id: string; tag_id: string }[]) {
    bySheet.set(link.sheet_id, [...(bySheet.get(link.sheet_id) ?? []), link.tag_id]);
  }
  const list = (tags.data as { id: string; name: string; color: string | null }[]).map((tag) => ({
    id: tag.id,
    name: tag.name,
    color: tag.color || DEFAULT_TAG_COLOR,
  }));
  return { tags: list, bySheet };
}

export async function createTag(client: SupabaseClient, projectId: string, name: string): Promise<ProjectTag> {
  const trimmed = name.trim();
  if (!trimmed) throw new Error('태그 이름을 입력하세요.');
  const { data, error } = await client
    .from('project_tags')
    .insert({ project_id: projectId, name: trimmed, color: DEFAULT_TAG_COLOR })
    .select('id, name, color')
    .single();
  if (error || !data) throw new Error(errorMessage(error, '태그를 만들지 못했습니다'));
  return data as ProjectTag;
}

export async function assignTag(client: SupabaseClient, projectId: string, sheetId: string, tagId: string): Promise<void> {
  const { error } = await client.from('sheet_tags').insert({ project_id: projectId, sheet_id: sheetId, tag_id: tagId });
  if (error) throw new Error(errorMessage(error, '태그를 붙이지 못했습니다'));
}

export async function removeTag(client: SupabaseClient, sheetId: string, tagId: string): Promise<void> {
  const { error } = await client.from('sheet_tags').delete().eq('sheet_id', sheetId).eq('tag_id', tagId);
  if (error) throw new Error(errorMessage(error, '태그를 떼지 못했습니다'));
}

export async function listVersionSets(client: SupabaseClient, projectId: string): Promise<VersionSet[]> {
  const { data, error } = await client.from('version_sets').select('id, name, issue_date').eq('project_id', projectId).order('created_at');
  if (error) throw new Error(errorMessage(error, '버전 세트를 불러오지 못했습니다'));
  return (data as { id: string; name: string; issue_date: string | null }[]).map((row) => ({
    id: row.id,
    name: row.name,
    issueDate: row.issue_date,
  }));
}
