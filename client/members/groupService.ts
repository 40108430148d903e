// Member groups of a project (mention targets): the groups, their members, and changes to both.
// Each call throws an Error with the server's message, or the given fallback.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';

export interface MemberGroup {
  id: string;
  name: string;
  color: string;
}

export interface GroupPlace {
  groupId: string;
  userId: string;
}

export const GROUP_COLORS = ['#2d6bff', '#0e9f6e', '#6e56cf', '#e08600', '#e5484d', '#71777f'] as const;
const DEFAULT_GROUP_COLOR = GROUP_COLORS[0];

function fail(error: unknown, fallback: string): never {
  throw new Error(errorMessage(error, fallback));
}

export async function loadGroups(client: SupabaseClient, projectId: string, fallback: string): Promise<{ groups: MemberGroup[]; places: GroupPlace[] }> {
  const [groups, places] = await Promise.all([
    client.from('project_groups').select('id,name,color').eq('project_id', projectId).order('name'),
    client.from('project_group_members').select('group_id,user_id').eq('project_id', projectId),
  ]);
  if (groups.error) fail(groups.error, fallback);
  if (places.error) fail(places.error, fallback);
  return {
    groups: (groups.data as { id: string; name: string; color: string | null }[]).map((g) => ({
      id: g.id,
      name: g.name,
      color: g.color || DEFAULT_GROUP_COLOR,
    })),
    places: (places.data as { group_id: string; user_id: string }[]).map((p) => ({ groupId: p.group_id, userId: p.user_id })),
  };
}

export async function addGroup(client: SupabaseClient, projectId: string, name: string, color: string, fallback: string): Promise<void> {
  const { error } = await client.from('project_groups').insert({ project_id: projectId, name, color });
  if (error) fail(error, fallback);
}

/** Deletes the group; its member places go with it. */
export async function deleteGroup(client: SupabaseClient, groupId: string, fallback: string): Promise<void> {
  const { data, error } = await client.from('project_groups').delete().eq('id', groupId).select('id');
  if (error) fail(error, fallback);
  if (!data?.length) throw new Error(fallback);
}

export async function setGroupMember(client: SupabaseClient, projectId: string, place: GroupPlace, inGroup: boolean, fallback: string): Promise<void> {
  if (inGroup) {
    const { error } = await client.from('project_group_members').insert({ group_id: place.groupId, user_id: place.userId, project_id: projectId });
    if (error) fail(error, fallback);
    return;
  }
  const { data, error } = await client.from('project_group_members').delete().eq('group_id', place.groupId).eq('user_id', place.userId).select('user_id');
  if (error) fail(error, fallback);
  if (!data?.length) throw new Error(fallback);
}
