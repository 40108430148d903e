// The bell's backend calls: the latest rows, the unread count, read marks, acknowledgements, live
// inserts and the lookups of target details. Reads throw an Error with the server's message.
import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import type { NotificationRow, NotificationTarget, TargetDetail, TargetKind } from './notificationTarget';

export const LATEST_LIMIT = 30;

export async function latestNotifications(client: SupabaseClient, fallback: string, limit = LATEST_LIMIT): Promise<NotificationRow[]> {
  const { data, error } = await client.from('notifications').select('*').order('created_at', { ascending: false }).limit(limit);
  if (error) throw new Error(errorMessage(error, fallback));
  return (data ?? []) as NotificationRow[];
}

export async function unreadCount(client: SupabaseClient): Promise<number> {
  const { count, error } = await client.from('notifications').select('id', { count: 'exact', head: true }).is('read_at', null);
  if (error) throw new Error(errorMessage(error, ''));
  return count ?? 0;
}

/** Marks the caller's rows among `ids` read; the number marked. */
export async function markRead(client: SupabaseClient, ids: readonly string[]): Promise<number> {
  if (ids.length === 0) return 0;
  const { data, error } = await client.rpc('mark_notifications_read', { p_ids: ids });
  if (error) throw new Error(errorMessage(error, ''));
  return typeof data === 'number' ? data : 0;
}

export async function markAllRead(client: SupabaseClient): Promise<number> {
  const { data, error } = await client.from('notifications').select('id').is('read_at', null);
  if (error) throw new Error(errorMessage(error, ''));
  return markRead(
    client,
    (data ?? []).map((row: { id: string }) => row.id),
  );
}

export type AcknowledgementKind = 'viewed' | 'acknowledged';

/** Records a plan recipient's acknowledgement once per key; the acknowledgement's id. */
export async function acknowledge(
  client: SupabaseClient,
  planRecipientId: string,
  kind: AcknowledgementKind,
  key: string,
  note: string | null = null,
): Promise<string> {
  const { data, error } = await client.rpc('record_notification_acknowledgement', {
    p_plan_recipient_id: planRecipientId,
    p_kind: kind,
    p_idempotency_key: key,
    p_note: note,
  });
  if (error) throw new Error(errorMessage(error, ''));
  if (typeof data !== 'string') throw new Error('Malformed acknowledgement id');
  return data;
}

/** A random base-36 suffix, so two views never share one realtime subscription. */
export function randomSuffix(length = 8): string {
  let out = '';
  for (let i = 0; i < length; i++) out += Math.floor(Math.random() * 36).toString(36);
  return out;
}

/** Hands each new row of the signed-in user to `onRow` until the returned stop is called. */
export async function followNotifications(client: SupabaseClient, onRow: (row: NotificationRow) => void): Promise<() => void> {
  const { data } = await client.auth.getSession();
  if (data.session) await client.realtime.setAuth(data.session.access_token);
  const channel: RealtimeChannel = client
    .channel(`notifications-bell:${randomSuffix()}`)
    .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'notifications' }, (payload) => onRow(payload.new as NotificationRow))
    .subscribe();
  return () => void client.removeChannel(channel);
}

const LOOKUPS: Record<Exclude<TargetKind, 'channel'>, { table: string; columns: string }> = {
  issue: { table: 'issues', columns: 'id,number,title,status,chain_id' },
  rfi: { table: 'rfis', columns: 'id,number,subject,status' },
  submittal: { table: 'submittal_items', columns: 'id,number,title,status' },
  sheet: { table: 'sheets', columns: 'id,name' },
};

interface LookupRow {
  id: string;
  number?: number | null;
  title?: string | null;
  subject?: string | null;
  name?: string | null;
  chain_id?: string | null;
}

/** Details of the targets, one query per kind, in parallel; a failed lookup leaves its targets out. */
export async function lookUpTargets(client: SupabaseClient, targets: readonly NotificationTarget[]): Promise<Map<string, TargetDetail>> {
  const byKind = new Map<Exclude<TargetKind, 'channel'>, Set<string>>();
  for (const t of targets) {
    if (t.kind === 'channel') continue;
    byKind.set(t.kind, (byKind.get(t.kind) ?? new Set()).add(t.id));
  }
  const found = new Map<string, TargetDetail>();
  await Promise.all(
    [...byKind].map(async ([kind, ids]) => {
      const { table, columns } = LOOKUPS[kind];
      const { data, error } = await client
        .from(table)
        .select(columns)
        .in('id', [...ids]);
      if (error || !data) return;
      for (const row of data as unknown as LookupRow[]) {
        found.set(row.id, {
          number: typeof row.number === 'number' ? row.number : null,
          title: row.title ?? row.subject ?? row.name ?? '',
          chainId: row.chain_id ?? null,
        });
      }
    }),
  );
  return found;
}
