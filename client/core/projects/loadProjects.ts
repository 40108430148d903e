// The signed-in user's projects from the backend, in one parallel round: the project rows, what the
// cards show of their current sheets (counts, sets, cover paths, counted on the server), members,
// pending invitations and member identities; then one batch of cover URLs. The server's access
// rules keep every list to the projects the user can see, so none waits for the project ids.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../backend/backendClient';
import { readAllRows } from '../backend/readAllRows';
import { relativeTime } from '../i18n/relativeTime';
import { ROLES, asRole } from './capabilities';
import { avatarColor, displayNameOf, initialOf, mergeIdentities, type Identity } from './memberIdentity';
import { DEFAULT_PROJECT_COLOR, UNSORTED_SET_NAME, type MemberSummary, type ProjectSummary, type Role } from './projectSummary';
import { uiText } from '../i18n/i18n';

export const COVER_URL_SECONDS = 604_800;
const BUCKET = 'drawings';

export interface ProjectRow {
  id: string;
  name: string;
  site?: string | null;
  client?: string | null;
  code?: string | null;
  color?: string | null;
  favorite?: boolean | null;
  folder_id?: string | null;
  org_id?: string | null;
  lat?: number | null;
  lng?: number | null;
  owner_id?: string | null;
  created_at?: string | null;
  updated_at?: string | null;
}

/** What a project's card shows of its current sheets (`project_sheet_overview`). */
export interface SheetOverviewRow {
  project_id: string;
  sheet_count: number;
  /** Distinct set names in sheet order; "" or null for sheets without one. */
  sets?: (string | null)[] | null;
  /** Thumbnail of the first current sheet that has one. */
  cover_path?: string | null;
}

export interface MemberRow {
  project_id: string;
  user_id: string;
  role: string;
  status?: string | null;
}

export interface InvitationRow {
  id: string;
  project_id: string;
  email: string;
  role: string;
}

export interface ProjectListInput {
  projects: ProjectRow[];
  sheetOverviews: SheetOverviewRow[];
  members: MemberRow[];
  invitations: InvitationRow[];
  identities: Identity[];
  /** Signed cover URL per thumbnail path. */
  covers: Map<string, string>;
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;
const isText = (value: unknown): value is string => typeof value === 'string';

/** Rows that lack the fields every later step relies on make the whole answer unusable. */
function checked<T>(data: unknown, projection: string, valid: (row: Record<string, unknown>) => boolean): T[] {
  if (!Array.isArray(data) || !data.every((row) => isObject(row) && valid(row))) {
    throw new Error(`Malformed ${projection} projection`);
  }
  return data as T[];
}

function inviteeName(email: string): string {
  return email.split('@')[0] ?? email;
}

/** Owner first, then editors, reviewers and viewers; the server returns members in no set order. */
function byRole(list: MemberSummary[]): MemberSummary[] {
  return [...list].sort((a, b) => ROLES.indexOf(a.role) - ROLES.indexOf(b.role));
}

/** Assembles the project records; pure, so the rules can be read and tested apart from the calls. */
export function buildProjectRecords(input: ProjectListInput, userId: string, now: number = Date.now()): ProjectSummary[] {
  const identities = mergeIdentities(input.identities);
  const overviewOf = new Map(input.sheetOverviews.map((row) => [row.project_id, row]));
  const membersOf = new Map<string, MemberSummary[]>();
  const myRoles = new Map<string, Role>();
  for (const row of input.members) {
    const role = asRole(row.role);
    if (!role || row.status !== 'active') continue;
    if (row.user_id === userId) myRoles.set(row.project_id, role);
    const identity = identities.get(row.user_id);
    // The user's own row carries their real name (peers see it in a live session); '나' only
    // stands in when the server knows no name.
    const name = row.user_id === userId && !identity?.name.trim() ? uiText('common.me') : displayNameOf(row.user_id, identity);
    const member: MemberSummary = {
      id: row.user_id,
      name,
      email: identity?.email ?? '',
      role,
      status: 'active',
      initial: initialOf(name),
      color: avatarColor(row.user_id),
    };
    membersOf.set(row.project_id, [...(membersOf.get(row.project_id) ?? []), member]);
  }
  const inviteesOf = new Map<string, MemberSummary[]>();
  for (const row of input.invitations) {
    const role = asRole(row.role);
    if (!role) continue;
    const name = inviteeName(row.email);
    const invitee: MemberSummary = {
      id: row.id,
      name,
      email: row.email,
      role,
      status: 'invited',
      initial: initialOf(name),
      color: avatarColor(row.email),
    };
    inviteesOf.set(row.project_id, [...(inviteesOf.get(row.project_id) ?? []), invitee]);
  }
  return input.projects.map((row) => {
    const overview = overviewOf.get(row.id);
    const coverPath = overview?.cover_path;
    const updatedAt = row.updated_at ?? row.created_at ?? null;
    return {
      id: row.id,
      name: row.name,
      site: row.site ?? '',
      client: row.client ?? '',
      code: row.code ?? '',
      color: row.color || DEFAULT_PROJECT_COLOR,
      myRole: myRoles.get(row.id) ?? (row.owner_id === userId ? 'owner' : 'viewer'),
      updated: relativeTime(updatedAt, now),
      updatedAt,
      favorite: row.favorite === true,
      folderId: row.folder_id ?? null,
      orgId: row.org_id ?? null,
      lat: typeof row.lat === 'number' ? row.lat : null,
      lng: typeof row.lng === 'number' ? row.lng : null,
      members: [...byRole(membersOf.get(row.id) ?? []), ...byRole(inviteesOf.get(row.id) ?? [])],
      sets: [...new Set((overview?.sets ?? []).map((set) => set || UNSORTED_SET_NAME))],
      sheetCount: overview?.sheet_count ?? 0,
      coverPath: coverPath ?? null,
      coverUrl: (coverPath && input.covers.get(coverPath)) || null,
    };
  });
}

/**
 * Reads the projects the user can see, newest change first, without their cover URLs (sign them
 * with `signCovers`, so the list can be shown first); throws an Error with the server's message.
 */
export async function listProjects(client: SupabaseClient, userId: string, fallbackError: string): Promise<ProjectSummary[]> {
  // Every list is read whole, in pages: the server answers at most 1,000 rows per request.
  const [listed, overviews, members, invitations, identities] = await Promise.all([
    readAllRows<unknown>(
      (from, to) => client.from('projects').select('*').order('updated_at', { ascending: false }).order('id').range(from, to),
      fallbackError,
    ),
    client.rpc('project_sheet_overview'),
    readAllRows<unknown>((from, to) => client.from('project_members').select('project_id,user_id,role,status').order('id').range(from, to), fallbackError),
    readAllRows<unknown>(
      (from, to) => client.from('invitations').select('id,project_id,email,role').eq('status', 'pending').order('id').range(from, to),
      fallbackError,
    ),
    client.rpc('project_member_identities'),
  ]);
  const projects = checked<ProjectRow>(listed, 'projects', (r) => isText(r.id) && isText(r.name));
  if (projects.length === 0) return [];
  if (overviews.error) throw new Error(errorMessage(overviews.error, fallbackError));
  const overviewRows = checked<SheetOverviewRow>(overviews.data, 'sheet overview', (r) => isText(r.project_id) && typeof r.sheet_count === 'number');
  const memberRows = checked<MemberRow>(members, 'project_members', (r) => isText(r.project_id) && isText(r.user_id));
  // Invitation rows without an e-mail are other members' views of the table, not invitees to show.
  const invitationRows = checked<InvitationRow>(invitations, 'invitations', (r) => isText(r.id) && isText(r.project_id)).filter((r) => isText(r.email));
  // Identities are a nicety: without them members show shortened ids.
  const identityRows: Identity[] =
    identities.error || !Array.isArray(identities.data)
      ? []
      : (identities.data as unknown[])
          .filter(isObject)
          .filter((r) => isText(r.user_id))
          .map((r) => ({ userId: r.user_id as string, name: isText(r.name) ? r.name : '', email: isText(r.email) ? r.email : '' }));
  const input = { projects, sheetOverviews: overviewRows, members: memberRows, invitations: invitationRows, identities: identityRows, covers: new Map() };
  return buildProjectRecords(input, userId);
}

/** The projects with their cover URLs, signed in one batch; a failure costs only the pictures. */
export async function signCovers(client: SupabaseClient, projects: ProjectSummary[]): Promise<ProjectSummary[]> {
  const paths = [...new Set(projects.map((p) => p.coverPath).filter(isText))];
  if (paths.length === 0) return projects;
  const signed = await client.storage
    .from(BUCKET)
    .createSignedUrls(paths, COVER_URL_SECONDS)
    .catch(() => null);
  const covers = new Map<string, string>();
  for (const entry of signed?.data ?? []) {
    if (entry.path && entry.signedUrl && !entry.error) covers.set(entry.path, entry.signedUrl);
  }
  return projects.map((p) => ({ ...p, coverUrl: (p.coverPath && covers.get(p.coverPath)) || null }));
}

/** The whole list, covers included. */
export async function loadProjects(client: SupabaseClient, userId: string, fallbackError: string): Promise<ProjectSummary[]> {
  return signCovers(client, await listProjects(client, userId, fallbackError));
}
