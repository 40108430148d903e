// A project's chat: channels and direct messages beside the open channel, its messages and a
// composer with mention suggestions. Chat works only online.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Archive } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { useOnline } from '../core/shell/useOnline';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import { loadMentionCandidates } from '../notify/mentionCandidates';
import { MentionInput } from '../notify/MentionInput';
import type { MentionCandidate, MentionPick } from '../notify/mentions';
import { ArchivedChannels } from './ArchivedChannels';
import { ChannelMembers } from './ChannelMembers';
import { ChannelSidebar, channelLabel } from './ChannelSidebar';
import { archiveChannel, createChannel, openDm, sendMessage, toggleReaction } from './chatService';
import type { DrawingRef } from './chatRecords';
import { MessageList } from './MessageList';
import { useChannelFeed } from './useChannelFeed';
import { useChannelList } from './useChannelList';
import './chat.css';

export interface ChatViewProps {
  client: SupabaseClient;
  projectId: string;
  userId: string;
  role: Role;
  members: readonly MemberSummary[];
  /** The channel to open first (a notification's target). */
  initialChannelId?: string | null;
  onOpenLocation(ref: DrawingRef): void;
}

export function ChatView({ client, projectId, userId, role, members, initialChannelId = null, onOpenLocation }: ChatViewProps) {
  const t = useT();
  const online = useOnline();
  const list = useChannelList(client, projectId, online, t('chat.loadFailed'));
  const [selected, setSelected] = useState<string | null>(initialChannelId);
  const feed = useChannelFeed(client, online ? selected : null, userId, t('chat.loadFailed'), list.recount);
  const [candidates, setCandidates] = useState<MentionCandidate[]>([]);
  const [text, setText] = useState('');
  const [picks, setPicks] = useState<MentionPick[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    loadMentionCandidates(client, projectId).then(setCandidates, () => setCandidates([]));
  }, [client, projectId]);

  // The selection stays while its channel exists; otherwise the first channel is opened.
  const all = [...list.channels, ...list.dms];
  useEffect(() => {
    if (all.length && !all.some((c) => c.id === selected)) setSelected(list.channels[0]?.id ?? list.dms[0]?.id ?? null);
  }, [all, selected, list.channels, list.dms]);

  if (!online) return <p className="vd-notice">{t('chat.offline')}</p>;
  const channel = all.find((c) => c.id === selected) ?? null;
  const mayManage = can(role, 'uploadSheets');
  const fail = (failure: unknown) => setError((failure as Error).message);

  const send = async () => {
    if (!channel || busy || !text.trim()) return;
    setBusy(true);
    setError(null);
    try {
      await sendMessage(client, channel.id, text, picks, null, t('chat.sendFailed'));
      setText('');
      setPicks([]);
      feed.reload();
    } catch (failure) {
      fail(failure);
    } finally {
      setBusy(false);
    }
  };

  const archive = async () => {
    if (!channel) return;
    const ok = await confirm({ title: t('chat.archive'), message: t('chat.archiveQuestion'), confirmLabel: t('chat.archiveConfirm'), danger: true });
    if (!ok) return;
    try {
      await archiveChannel(client, channel.id, true, t('chat.archiveFailed'));
      setSelected(null);
      await list.reload();
    } catch (failure) {
      fail(failure);
    }
  };

  return (
    <section className="vd-chat">
      <ChannelSidebar
        channels={list.channels}
        dms={list.dms}
        unread={list.unread}
        selected={selected}
        userId={userId}
        members={members}
        mayCreate={mayManage}
        onSelect={(id) => {
          setError(null);
          setSelected(id);
        }}
        onCreate={async (name) => {
          try {
            const id = await createChannel(client, projectId, name, t('chat.createFailed'));
            await list.reload();
            setSelected(id);
            return true;
          } catch (failure) {
            fail(failure);
            return false;
          }
        }}
        onOpenDm={(peer) => {
          openDm(client, projectId, peer, t('chat.dmFailed')).then(async (id) => {
            await list.reload();
            setSelected(id);
          }, fail);
        }}
        footer={
          <ArchivedChannels
            client={client}
            projectId={projectId}
            mayManage={mayManage}
            onRestored={(id) => {
              void list.reload().then(() => setSelected(id));
            }}
          />
        }
      />
      <div className="vd-chat-main">
        {channel ? (
          <header className="vd-chat-head">
            <h3>{channelLabel(channel, members, userId, t)}</h3>
            {channel.kind === 'private' && !channel.is_dm && <span className="vd-muted">{t('chat.private')}</span>}
            <ChannelMembers client={client} channel={channel} members={members} userId={userId} />
            {mayManage && !channel.is_default && !channel.is_dm && (
              <Button variant="quiet" icon={Archive} onClick={() => void archive()}>
                {t('chat.archive')}
              </Button>
            )}
          </header>
        ) : (
          <p className="vd-muted">{list.error ?? t('chat.noChannel')}</p>
        )}
        {(error ?? feed.error ?? list.error) && channel && (
          <p role="alert" className="vd-chat-error">
            {error ?? feed.error ?? list.error}
          </p>
        )}
        {channel && feed.messages === null && !feed.error && <p className="vd-muted">{t('chat.loading')}</p>}
        {channel && feed.messages && (
          <MessageList
            messages={feed.messages}
            refs={feed.refs}
            reactions={feed.reactions}
            readMark={feed.readMark}
            userId={userId}
            members={members}
            candidates={candidates}
            onOpenLocation={onOpenLocation}
            onReact={(messageId, emoji, mine) =>
              toggleReaction(client, { projectId, channelId: channel.id, messageId, userId }, emoji, mine, t('chat.reactionFailed')).then(
                feed.reloadReactions,
                fail,
              )
            }
          />
        )}
        {channel && (
          <div className="vd-chat-composer">
            <MentionInput
              value={text}
              onChange={setText}
              picks={picks}
              onPicksChange={setPicks}
              candidates={candidates}
              currentUserId={userId}
              placeholder={t('chat.placeholder')}
              ariaLabel={t('chat.placeholder')}
              disabled={busy}
              onSubmit={() => void send()}
              submitOnEnter
              placement="above"
            />
            <Button variant="primary" disabled={busy || !text.trim()} onClick={() => void send()}>
              {busy ? t('chat.sending') : t('chat.send')}
            </Button>
          </div>
        )}
      </div>
    </section>
  );
}
