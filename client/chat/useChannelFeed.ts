// One open channel: its newest messages, their drawing locations and reactions, kept current by
// the channel's two row feeds; the read mark as it was before opening is remembered once per
// channel for the "new messages" line.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useRef, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { followChat, loadDrawingRefs, loadMessages, loadReactions, markRead, readMarkOf } from './chatService';
import type { ChatMessage, DrawingRef, Reaction } from './chatRecords';

export interface ChannelFeed {
  messages: ChatMessage[] | null;
  refs: ReadonlyMap<string, DrawingRef>;
  reactions: Reaction[];
  readMark: string | null;
  error: string | null;
  reload(): void;
  reloadReactions(): void;
}

export function useChannelFeed(client: SupabaseClient, channelId: string | null, userId: string, loadFailed: string, onRead: () => void): ChannelFeed {
  const [messages, setMessages] = useState<ChatMessage[] | null>(null);
  const [refs, setRefs] = useState<ReadonlyMap<string, DrawingRef>>(new Map());
  const [reactions, setReactions] = useState<Reaction[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [readMark, setReadMark] = useState<string | null>(null);
  const remembered = useRef(new Map<string, string | null>());
  const read = useRef(onRead);
  read.current = onRead;

  const reload = useCallback(() => {
    if (!channelId) return;
    loadMessages(client, channelId, loadFailed).then(
      (rows) => {
        setMessages(rows);
        setError(null);
      },
      (failure: Error) => setError(failure.message),
    );
    // Locations load quietly: a failure keeps the ones shown.
    void loadDrawingRefs(client, channelId).then((found) => found.size && setRefs(found));
  }, [client, channelId, loadFailed]);

  const reloadReactions = useCallback(() => {
    if (channelId) void loadReactions(client, channelId).then((rows) => rows && setReactions(rows));
  }, [client, channelId]);

  useEffect(() => {
    setMessages(null);
    setRefs(new Map());
    setReactions([]);
    if (!channelId) return;
    let wanted = true;
    const stops: Array<() => void> = [];
    void (async () => {
      if (!remembered.current.has(channelId)) remembered.current.set(channelId, await readMarkOf(client, channelId, userId));
      if (!wanted) return;
      setReadMark(remembered.current.get(channelId) ?? null);
      reload();
      reloadReactions();
      await markRead(client, channelId);
      read.current();
      for (const kind of ['messages', 'reactions'] as const) {
        try {
          const stop = await followChat(client, { kind, channelId }, () => {
            if (kind === 'reactions') return reloadReactions();
            reload();
            // Reading the open channel keeps its mark current.
            void markRead(client, channelId).then(() => read.current());
          });
          if (wanted) stops.push(stop);
          else stop();
        } catch (failure) {
          diagnostics().warn('chat', '채널 피드 구독 실패', { error: (failure as Error).message });
        }
      }
    })();
    return () => {
      wanted = false;
      for (const stop of stops) stop();
    };
  }, [client, channelId, userId, reload, reloadReactions]);

  return { messages, refs, reactions, readMark, error, reload, reloadReactions };
}
