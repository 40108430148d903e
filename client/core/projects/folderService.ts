// The user's personal folders for grouping projects on the dashboard.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../backend/backendClient';
import { uiText } from '../i18n/i18n';

export interface ProjectFolder {
  id: string;
  name: string;
  createdAt: string;
}

interface FolderRow {
  id: string;
  name: string;
  created_at: string;
}

const toFolder = (row: FolderRow): ProjectFolder => ({ id: row.id, name: row.name, createdAt: row.created_at });

function isFolderRow(value: unknown): value is FolderRow {
  const row = value as Partial<FolderRow> | null;
  return typeof row?.id === 'string' && typeof row.name === 'string' && typeof row.created_at === 'string';
}

function checkedName(name: string): string {
  const trimmed = name.trim();
  if (!trimmed) throw new Error(uiText('dashboard.folderNameMissing'));
  return trimmed;
}

export async function listFolders(client: SupabaseClient): Promise<ProjectFolder[]> {
  const { data, error } = await client.from('project_folders').select('id,name,created_at').order('created_at');
  if (error) throw new Error(errorMessage(error, uiText('dashboard.foldersLoadFailed')));
  if (!Array.isArray(data) || !data.every(isFolderRow)) throw new Error('Malformed project_folders projection');
  return data.map(toFolder);
}

export async function createFolder(client: SupabaseClient, userId: string | null, name: string): Promise<ProjectFolder> {
  if (!userId) throw new Error(uiText('dashboard.signInNeeded'));
  const { data, error } = await client
    .from('project_folders')
    .insert({ owner_id: userId, name: checkedName(name) })
    .select('id,name,created_at')
    .single();
  if (error || !isFolderRow(data)) throw new Error(errorMessage(error, uiText('dashboard.folderCreateFailed')));
  return toFolder(data);
}

/** Refused writes change no row without an error; both count as failures here. */
async function changedOne(request: PromiseLike<{ data: unknown; error: unknown }>, fallback: string): Promise<void> {
  const { data, error } = await request;
  if (error) throw new Error(errorMessage(error, fallback));
  if (!Array.isArray(data) || data.length === 0) throw new Error(fallback);
}

export async function renameFolder(client: SupabaseClient, folderId: string, name: string): Promise<void> {
  const fallback = uiText('dashboard.renameFailed');
  await changedOne(
    client
      .from('project_folders')
      .update({ name: checkedName(name) })
      .eq('id', folderId)
      .select('id'),
    fallback,
  );
}

export async function deleteFolder(client: SupabaseClient, folderId: string): Promise<void> {
  await changedOne(client.from('project_folders').delete().eq('id', folderId).select('id'), uiText('dashboard.folderDeleteFailed'));
}

/** Puts a project into a folder, or back among the unfiled ones with null. */
export async function moveProjectToFolder(client: SupabaseClient, projectId: string, folderId: string | null): Promise<void> {
  await changedOne(client.from('projects').update({ folder_id: folderId }).eq('id', projectId).select('id'), uiText('dashboard.folderMoveFailed'));
}
