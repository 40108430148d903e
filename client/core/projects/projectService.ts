// Creating, changing and deleting projects on the backend.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../backend/backendClient';
import { buildProjectRecords, type ProjectRow } from './loadProjects';
import { DEFAULT_PROJECT_COLOR, type ProjectSummary } from './projectSummary';
import { uiText } from '../i18n/i18n';

export interface NewProject {
  name: string;
  site: string;
  client: string;
  code: string;
  color: string;
}

/** Fields a project update may change, in row names. */
export interface ProjectChange {
  name?: string;
  site?: string;
  client?: string;
  code?: string;
  color?: string;
  favorite?: boolean;
  lat?: number | null;
  lng?: number | null;
  folder_id?: string | null;
}

/** Inserts the project and returns its record, the creator shown as its owner until the next reload. */
export async function createProject(client: SupabaseClient, user: { id: string; name: string }, fields: NewProject): Promise<ProjectSummary> {
  const row = {
    name: fields.name.trim(),
    site: fields.site.trim(),
    client: fields.client.trim(),
    code: fields.code.trim(),
    color: fields.color || DEFAULT_PROJECT_COLOR,
  };
  if (!row.name) throw new Error(uiText('dashboard.projectNameMissing'));
  const { data, error } = await client.from('projects').insert(row).select('*').single();
  if (error || !data) throw new Error(errorMessage(error, uiText('dashboard.projectCreateFailed')));
  const created = data as ProjectRow;
  const [record] = buildProjectRecords(
    {
      projects: [created],
      sheetOverviews: [],
      members: [{ project_id: created.id, user_id: user.id, role: 'owner', status: 'active' }],
      invitations: [],
      identities: [],
      covers: new Map(),
    },
    user.id,
  );
  return record!;
}

/**
 * Writes the changed fields (the server stamps `updated_at`). An update the access rules filter out
 * changes no row and raises no error, so an empty answer counts as a refusal.
 */
export async function updateProject(client: SupabaseClient, projectId: string, change: ProjectChange, fallback: string): Promise<void> {
  const { data, error } = await client.from('projects').update(change).eq('id', projectId).select('id');
  if (error) throw new Error(errorMessage(error, fallback));
  if (!Array.isArray(data) || data.length === 0) throw new Error(fallback);
}

/**
 * Deletes the project row. The server removes every stored file of the project once the row is gone,
 * so a refused delete leaves all files in place.
 */
export async function deleteProject(client: SupabaseClient, projectId: string): Promise<void> {
  const fallback = uiText('dashboard.deleteFailed');
  const { data, error } = await client.from('projects').delete().eq('id', projectId).select('id');
  if (error) throw new Error(errorMessage(error, fallback));
  if (!Array.isArray(data) || data.length === 0) throw new Error(fallback);
}
