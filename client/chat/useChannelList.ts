// The chat's channel list with unread badges: loaded on opening, counted by the server again on
// every new message of the project; the selected channel's badge stays at zero.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { followChat, listChannels, unreadCounts } from './chatService';
import type { Channel } from './chatRecords';

export interface ChannelList {
  channels: Channel[];
  dms: Channel[];
  unread: ReadonlyMap<string, number>;
  error: string | null;
  reload(): Promise<{ channels: Channel[]; dms: Channel[] } | null>;
  recount(): void;
}

export function useChannelList(client: SupabaseClient, projectId: string, enabled: boolean, loadFailed: string): ChannelList {
  const [lists, setLists] = useState<{ channels: Channel[]; dms: Channel[] }>({ channels: [], dms: [] });
  const [unread, setUnread] = useState<ReadonlyMap<string, number>>(new Map());
  const [error, setError] = useState<string | null>(null);

  const recount = useCallback(() => {
    // A failed count keeps the badges it had.
    void unreadCounts(client, projectId).then((counts) => counts && setUnread(counts));
  }, [client, projectId]);

  const reload = useCallback(async () => {
    try {
      const next = await listChannels(client, projectId, loadFailed);
      setLists(next);
      setError(null);
      return next;
    } catch (failure) {
      setError((failure as Error).message);
      return null;
    }
  }, [client, projectId, loadFailed]);

  useEffect(() => {
    if (!enabled) return;
    void reload();
    recount();
    let stop: (() => void) | null = null;
    let wanted = true;
    followChat(client, { kind: 'project', projectId }, recount).then(
      (unsubscribe) => (wanted ? (stop = unsubscribe) : unsubscribe()),
      (failure: Error) => diagnostics().warn('chat', '채팅 피드 구독 실패', { error: failure.message }),
    );
    return () => {
      wanted = false;
      stop?.();
    };
  }, [client, projectId, enabled, reload, recount]);

  return { ...lists, unread, error, reload, recount };
}
