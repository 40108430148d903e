// The per-sheet live channel: presence keyed by user, cursors, live deltas and the markups signal.
// Broadcasts are not echoed to the sender; the server stamps each message and presence with the
// sender's user id, so `userId` can be trusted.
import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Annotation } from '../editor/annotations/annotation';

export interface PresenceEntry {
  userId: string;
  name: string;
  role: string;
  color: string;
  online?: boolean;
}

export interface SheetChannelHandlers {
  onPresence(entries: PresenceEntry[]): void;
  onCursor(payload: unknown): void;
  onMarkupsDirty(payload: unknown): void;
  onMarkupOps(payload: unknown): void;
}

export interface SheetChannel {
  sendCursor(x: number, y: number, pageIndex: number): void;
  sendMarkupsDirty(): void;
  sendMarkupOps(upserts: readonly Annotation[], deletes: readonly string[]): void;
  leave(): void;
}

const TAG = 'collab';
const ERROR_STATUSES = new Set(['CHANNEL_ERROR', 'TIMED_OUT', 'CLOSED']);

export const NO_CHANNEL: SheetChannel = { sendCursor() {}, sendMarkupsDirty() {}, sendMarkupOps() {}, leave() {} };

function presenceEntries(state: Record<string, unknown[]>): PresenceEntry[] {
  const entries: PresenceEntry[] = [];
  for (const metas of Object.values(state)) {
    for (const meta of metas) {
      const m = meta as Partial<PresenceEntry>;
      if (typeof m.userId !== 'string') continue;
      entries.push({
        userId: m.userId,
        name: typeof m.name === 'string' ? m.name : '',
        role: typeof m.role === 'string' ? m.role : '',
        color: typeof m.color === 'string' ? m.color : '',
        online: true,
      });
    }
  }
  return entries;
}

export function joinSheetChannel(client: SupabaseClient | null, sheetId: string, presence: PresenceEntry, handlers: SheetChannelHandlers): SheetChannel {
  if (!client) return NO_CHANNEL;
  const channel: RealtimeChannel = client.channel(`collab:sheet:${sheetId}`, {
    config: { private: true, broadcast: { self: false }, presence: { key: presence.userId } },
  });
  channel
    .on('presence', { event: 'sync' }, () => handlers.onPresence(presenceEntries(channel.presenceState())))
    .on('broadcast', { event: 'cursor' }, ({ payload }) => handlers.onCursor(payload))
    .on('broadcast', { event: 'markups' }, ({ payload }) => handlers.onMarkupsDirty(payload))
    .on('broadcast', { event: 'markup-ops' }, ({ payload }) => handlers.onMarkupOps(payload))
    .subscribe((status) => {
      if (status === 'SUBSCRIBED') {
        diagnostics().info(TAG, 'presence 채널 연결됨(SUBSCRIBED)', { sheet: sheetId.slice(0, 8) });
        void channel.track({ ...presence, online: true });
      } else if (ERROR_STATUSES.has(status)) {
        diagnostics().warn(TAG, `presence 채널 상태: ${status}`);
      }
    });
  const send = (event: string, payload: Record<string, unknown>) =>
    void channel.send({ type: 'broadcast', event, payload: { userId: presence.userId, ...payload } });
  return {
    sendCursor: (x, y, pageIndex) => send('cursor', { x, y, pageIndex }),
    sendMarkupsDirty: () => send('markups', {}),
    sendMarkupOps: (upserts, deletes) => {
      if (upserts.length === 0 && deletes.length === 0) return;
      send('markup-ops', { upserts, deletes });
    },
    leave: () => {
      void channel.untrack();
      void client.removeChannel(channel);
    },
  };
}
