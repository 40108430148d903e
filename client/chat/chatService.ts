// Backend calls of project chat. Each throws an Error with the server's message (or the given
// fallback); reaction, drawing-location and unread loads are best effort and answer empty.
import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { encodeMentions, type MentionPick } from '../notify/mentions';
import { randomSuffix } from '../notify/notificationService';
import type { Channel, ChatMessage, DrawingRef, DrawingLocation, Reaction } from './chatRecords';

/** How many of a channel's newest messages are loaded. */
export const MESSAGE_PAGE = 200;

const CHANNEL_COLUMNS = 'id,project_id,name,topic,kind,is_default,is_dm,dm_key,archived_at,created_at';

function fail(error: unknown, fallback: string): never {
  throw new Error(errorMessage(error, fallback));
}

export async function listChannels(client: SupabaseClient, projectId: string, fallback: string): Promise<{ channels: Channel[]; dms: Channel[] }> {
  const [channels, dms] = await Promise.all([
    client
      .from('channels')
      .select(CHANNEL_COLUMNS)
      .eq('project_id', projectId)
      .eq('is_dm', false)
      .is('archived_at', null)
      .order('is_default', { ascending: false })
      .order('name'),
    // Direct messages of this project only: the same pair has one per project.
    client
      .from('channels')
      .select(CHANNEL_COLUMNS)
      .eq('project_id', projectId)
      .eq('is_dm', true)
      .is('archived_at', null)
      .order('created_at', { ascending: false }),
  ]);
  if (channels.error) fail(channels.error, fallback);
  if (dms.error) fail(dms.error, fallback);
  return { channels: (channels.data ?? []) as Channel[], dms: (dms.data ?? []) as Channel[] };
}

/** Archived channels of the project, by name. */
export async function listArchived(client: SupabaseClient, projectId: string, fallback: string): Promise<Channel[]> {
  const { data, error } = await client
    .from('channels')
    .select(CHANNEL_COLUMNS)
    .eq('project_id', projectId)
    .eq('is_dm', false)
    .not('archived_at', 'is', null)
    .order('name');
  if (error) fail(error, fallback);
  return (data ?? []) as Channel[];
}

/** The user ids of a channel's members. */
export async function channelMemberIds(client: SupabaseClient, channelId: string, fallback: string): Promise<string[]> {
  const { data, error } = await client.from('channel_members').select('user_id').eq('channel_id', channelId);
  if (error) fail(error, fallback);
  return ((data ?? []) as Array<{ user_id: string }>).map((row) => row.user_id);
}

export async function createChannel(client: SupabaseClient, projectId: string, name: string, fallback: string): Promise<string> {
  const { data, error } = await client.from('channels').insert({ project_id: projectId, name: name.trim(), kind: 'public' }).select('id').single();
  if (error || !data) fail(error, fallback);
  return (data as { id: string }).id;
}

export async function archiveChannel(client: SupabaseClient, channelId: string, archived: boolean, fallback: string): Promise<void> {
  const { data, error } = await client
    .from('channels')
    .update({ archived_at: archived ? new Date().toISOString() : null })
    .eq('id', channelId)
    .select('id');
  if (error) fail(error, fallback);
  if (!data?.length) throw new Error(fallback);
}

export async function openDm(client: SupabaseClient, projectId: string, peer: string, fallback: string): Promise<string> {
  const { data, error } = await client.rpc('create_or_get_dm', { p_peer: peer, p_project: projectId });
  if (error || typeof data !== 'string') fail(error, fallback);
  return data as string;
}

/** The newest not-deleted messages, oldest first. */
export async function loadMessages(client: SupabaseClient, channelId: string, fallback: string): Promise<ChatMessage[]> {
  const { data, error } = await client
    .from('messages')
    .select('id,channel_id,author,body,created_at,edited_at')
    .eq('channel_id', channelId)
    .is('deleted_at', null)
    .order('created_at', { ascending: false })
    .limit(MESSAGE_PAGE);
  if (error) fail(error, fallback);
  return ((data ?? []) as ChatMessage[]).reverse();
}

/** The first drawing location of each message. */
export async function loadDrawingRefs(client: SupabaseClient, channelId: string): Promise<Map<string, DrawingRef>> {
  const { data, error } = await client
    .from('message_drawing_refs')
    .select('message_id,sheet_id,chain_id,page_index,pin_x,pin_y,label')
    .eq('channel_id', channelId)
    .order('created_at');
  const refs = new Map<string, DrawingRef>();
  if (error) return refs;
  for (const row of (data ?? []) as DrawingRef[]) if (!refs.has(row.message_id)) refs.set(row.message_id, row);
  return refs;
}

export async function loadReactions(client: SupabaseClient, channelId: string): Promise<Reaction[] | null> {
  const { data, error } = await client.from('message_reactions').select('message_id,user_id,emoji').eq('channel_id', channelId);
  return error ? null : ((data ?? []) as Reaction[]);
}

/** Sends the trimmed text with its picked mentions (and a location) in one call; false when there was nothing to send. */
export async function sendMessage(
  client: SupabaseClient,
  channelId: string,
  text: string,
  picks: readonly MentionPick[],
  location: DrawingLocation | null,
  fallback: string,
): Promise<boolean> {
  const body = text.trim();
  if (!body && !location) return false;
  const { error } = await client.rpc('send_channel_message', {
    p_channel: channelId,
    p_body: encodeMentions(body, picks),
    ...(location ? { p_location: location } : {}),
  });
  if (error) fail(error, fallback);
  return true;
}

/** Rewrites the body of the user's own message (the server marks it edited); an empty text is refused. */
export async function editMessage(client: SupabaseClient, messageId: string, text: string, picks: readonly MentionPick[], fallback: string): Promise<void> {
  const body = text.trim();
  if (!body) throw new Error(fallback);
  const { data, error } = await client
    .from('messages')
    .update({ body: encodeMentions(body, picks) })
    .eq('id', messageId)
    .select('id');
  if (error) fail(error, fallback);
  // Another member's message, or one deleted meanwhile, changes no row.
  if (!data?.length) throw new Error(fallback);
}

/** Deletes the user's own message for everyone (a soft delete: it leaves every list). */
export async function deleteMessage(client: SupabaseClient, messageId: string, fallback: string): Promise<void> {
  const { data, error } = await client.from('messages').update({ deleted_at: new Date().toISOString() }).eq('id', messageId).select('id');
  if (error) fail(error, fallback);
  if (!data?.length) throw new Error(fallback);
}

/** The user's read mark of a channel, or null when they never read it (or it cannot be read now). */
export async function readMarkOf(client: SupabaseClient, channelId: string, userId: string): Promise<string | null> {
  const { data } = await client.from('channel_members').select('last_read_at').eq('channel_id', channelId).eq('user_id', userId).maybeSingle();
  return (data as { last_read_at: string | null } | null)?.last_read_at ?? null;
}

export async function markRead(client: SupabaseClient, channelId: string): Promise<void> {
  await client.rpc('mark_channel_read', { p_channel: channelId });
}

/** Unread messages per channel, counted by the server from the user's read marks. */
export async function unreadCounts(client: SupabaseClient, projectId: string): Promise<Map<string, number> | null> {
  const { data, error } = await client.rpc('channel_unread_counts', { p_project: projectId });
  if (error || !Array.isArray(data)) return null;
  return new Map((data as Array<{ channel_id: string; unread: number }>).map((r) => [r.channel_id, Number(r.unread)]));
}

/** Takes the user's reaction back when they gave it, else gives it (a duplicate is no error). */
export async function toggleReaction(
  client: SupabaseClient,
  target: { projectId: string; channelId: string; messageId: string; userId: string },
  emoji: string,
  mine: boolean,
  fallback: string,
): Promise<void> {
  const { error } = mine
    ? await client.from('message_reactions').delete().eq('message_id', target.messageId).eq('emoji', emoji).eq('user_id', target.userId)
    : await client.from('message_reactions').insert({ message_id: target.messageId, channel_id: target.channelId, project_id: target.projectId, emoji });
  if (error && error.code !== '23505') fail(error, fallback);
}

/** The three row feeds of the chat; each stop removes its subscription. */
export async function followChat(
  client: SupabaseClient,
  feed: { kind: 'project'; projectId: string } | { kind: 'messages' | 'reactions'; channelId: string },
  onChange: () => void,
): Promise<() => void> {
  const { data } = await client.auth.getSession();
  if (data.session) await client.realtime.setAuth(data.session.access_token);
  const suffix = randomSuffix(7);
  let channel: RealtimeChannel;
  if (feed.kind === 'project') {
    channel = client
      .channel(`chat:project:${feed.projectId}:${suffix}`)
      .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages', filter: `project_id=eq.${feed.projectId}` }, onChange);
  } else {
    const table = feed.kind === 'messages' ? 'messages' : 'message_reactions';
    channel = client
      .channel(`chat:${feed.kind}:${feed.channelId}:${suffix}`)
      .on('postgres_changes', { event: '*', schema: 'public', table, filter: `channel_id=eq.${feed.channelId}` }, onChange);
  }
  channel.subscribe();
  return () => void client.removeChannel(channel);
}
