// Who can be mentioned in a project: its groups first (by name, with their member count), then its
// active members (with their e-mail).
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { uiText } from '../core/i18n/i18n';
import type { MentionCandidate } from './mentions';

interface IdentityRow {
  user_id: string;
  name: string | null;
  email: string | null;
}

export async function loadMentionCandidates(client: SupabaseClient, projectId: string): Promise<MentionCandidate[]> {
  const [groups, places, members, identities] = await Promise.all([
    client.from('project_groups').select('id,name').eq('project_id', projectId).order('name'),
    client.from('project_group_members').select('group_id').eq('project_id', projectId),
    client.from('project_members').select('user_id').eq('project_id', projectId).eq('status', 'active'),
    client.rpc('project_member_identities'),
  ]);
  for (const read of [groups, places, members]) if (read.error) throw new Error(errorMessage(read.error, ''));
  const counts = new Map<string, number>();
  for (const place of (places.data ?? []) as { group_id: string }[]) counts.set(place.group_id, (counts.get(place.group_id) ?? 0) + 1);
  const names = new Map<string, IdentityRow>();
  if (!identities.error && Array.isArray(identities.data)) for (const row of identities.data as IdentityRow[]) names.set(row.user_id, row);
  const out: MentionCandidate[] = ((groups.data ?? []) as { id: string; name: string }[]).map((g) => ({
    kind: 'group',
    id: g.id,
    name: g.name,
    hint: uiText('mention.groupHint', { n: counts.get(g.id) ?? 0 }),
  }));
  for (const m of (members.data ?? []) as { user_id: string }[]) {
    const identity = names.get(m.user_id);
    out.push({ kind: 'user', id: m.user_id, name: identity?.name || m.user_id.slice(0, 8), hint: identity?.email ?? '' });
  }
  return out;
}
