// The signed-in user's projects from the backend (or the sample list in demo mode).
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../backend/backendClient';
import { DEFAULT_PROJECT_COLOR, type ProjectSummary, type Role } from './projectSummary';

interface ProjectRow {
  id: string;
  name: string;
  site: string | null;
  client: string | null;
  code: string | null;
  color: string | null;
  owner_id: string | null;
}

interface MemberRow {
  project_id: string;
  role: string;
}

const ROLES: readonly string[] = ['owner', 'editor', 'reviewer', 'viewer'];

function isProjectRow(value: unknown): value is ProjectRow {
  const row = value as Partial<ProjectRow> | null;
  return typeof row?.id === 'string' && typeof row.name === 'string';
}

/** Reads the projects the user can see; throws an Error with the server's message. */
export async function loadProjects(client: SupabaseClient, userId: string, fallbackError: string): Promise<ProjectSummary[]> {
  const projects = await client.from('projects').select('id,name,site,client,code,color,owner_id').order('created_at');
  if (projects.error) throw new Error(errorMessage(projects.error, fallbackError));
  const rows = (projects.data as unknown[]).filter(isProjectRow);
  const roles = new Map<string, Role>();
  const membership = await client.from('project_members').select('project_id,role').eq('user_id', userId);
  if (!membership.error) {
    for (const m of membership.data as MemberRow[]) if (ROLES.includes(m.role)) roles.set(m.project_id, m.role as Role);
  }
  return rows.map((row) => ({
    id: row.id,
    name: row.name,
    site: row.site ?? '',
    client: row.client ?? '',
    code: row.code ?? '',
    color: row.color ?? DEFAULT_PROJECT_COLOR,
    myRole: roles.get(row.id) ?? (row.owner_id === userId ? 'owner' : 'viewer'),
    members: [],
    sets: [],
    sheets: [],
  }));
}
