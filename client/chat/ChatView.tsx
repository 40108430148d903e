// A project's chat: channels and direct messages beside the open channel, its messages and a
// composer with mention suggestions and a drawing location taken from a drawing open beside it.
// The user edits and deletes their own messages. Chat works only online.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Archive, MapPin, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { useOnline } from '../core/shell/useOnline';
import { Button, classes } from '../core/ui/Button';
import { IconButton } from '../core/ui/IconButton';
import { confirm } from '../core/ui/confirmService';
import { loadMentionCandidates } from '../notify/mentionCandidates';
import { MentionInput } from '../notify/MentionInput';
import type { MentionCandidate, MentionPick } from '../notify/mentions';
import { ArchivedChannels } from './ArchivedChannels';
import { ChannelMembers } from './ChannelMembers';
import { ChannelSidebar, channelLabel } from './ChannelSidebar';
import { archiveChannel, createChannel, deleteMessage, editMessage, openDm, sendMessage, toggleReaction } from './chatService';
import type { DrawingLocation, DrawingRef, LocationCapture } from './chatRecords';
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
  /** A drawing open beside the chat to take locations from; without one, attaching says why not. */
  locationCapture?: LocationCapture | null;
  /** Laid out in a panel beside the drawing rather than as a project tab. */
  docked?: boolean;
}

export function ChatView({
  client,
  projectId,
  userId,
  role,
  members,
  initialChannelId = null,
  onOpenLocation,
  locationCapture = null,
  docked = false,
}: ChatViewProps) {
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
  // Kept as a flag, so that it follows a change of language.
  const [noDrawing, setNoDrawing] = useState(false);
  const [attached, setAttached] = useState<DrawingLocation | null>(null);
  const [capturing, setCapturing] = useState(false);
  // A capture still armed when the chat goes away is cancelled.
  const capture = useRef({ link: locationCapture, capturing });
  capture.current = { link: locationCapture, capturing };
  useEffect(
    () => () => {
      if (capture.current.capturing) capture.current.link?.cancel();
    },
    [],
  );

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
    if (!channel || busy || (!text.trim() && !attached)) return;
    setBusy(true);
    setError(null);
    try {
      await sendMessage(client, channel.id, text, picks, attached, t('chat.sendFailed'));
      setText('');
      setPicks([]);
      setAttached(null);
      feed.reload();
    } catch (failure) {
      fail(failure);
    } finally {
      setBusy(false);
    }
  };

  const attach = () => {
    setNoDrawing(!locationCapture);
    if (!locationCapture) return;
    if (capturing) {
      locationCapture.cancel();
      return;
    }
    setCapturing(true);
    locationCapture.capture((at) => {
      setCapturing(false);
      if (at) setAttached(at);
    });
  };

  const edit = async (messageId: string, body: string, mentions: readonly MentionPick[]) => {
    setError(null);
    try {
      await editMessage(client, messageId, body, mentions, t('chat.editFailed'));
      feed.reload();
      return true;
    } catch (failure) {
      fail(failure);
      return false;
    }
  };

  const remove = async (messageId: string) => {
    const ok = await confirm({ title: t('chat.deleteTitle'), message: t('chat.deleteQuestion'), confirmLabel: t('chat.delete'), danger: true });
    if (!ok) return;
    setError(null);
    try {
      await deleteMessage(client, messageId, t('chat.deleteFailed'));
      feed.reload();
    } catch (failure) {
      fail(failure);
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
    <section className={classes('vd-chat', docked && 'vd-chat-docked')}>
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
            onEdit={edit}
            onDelete={(messageId) => void remove(messageId)}
            onReact={(messageId, emoji, mine) =>
              toggleReaction(client, { projectId, channelId: channel.id, messageId, userId }, emoji, mine, t('chat.reactionFailed')).then(
                feed.reloadReactions,
                fail,
              )
            }
          />
        )}
        {channel && (capturing || attached || noDrawing) && (
          <div className="vd-chat-attach" role="status">
            {capturing && <span className="vd-chat-attach-hint">{t('chat.attachHint')}</span>}
            {attached && (
              <span className="vd-chat-attach-chip">
                <MapPin size={14} aria-hidden="true" />
                {t('chat.attached', { page: attached.page_index + 1 })}
                <IconButton icon={X} label={t('chat.removeLocation')} onClick={() => setAttached(null)} />
              </span>
            )}
            {noDrawing && <span className="vd-chat-notice">{t('chat.attachUnavailable')}</span>}
          </div>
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
            <IconButton icon={MapPin} label={t('chat.attachLocation')} aria-pressed={capturing} disabled={busy} onClick={attach} />
            <Button variant="primary" disabled={busy || (!text.trim() && !attached)} onClick={() => void send()}>
              {busy ? t('chat.sending') : t('chat.send')}
            </Button>
          </div>
        )}
      </div>
    </section>
  );
}
