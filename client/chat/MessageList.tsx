// A channel's messages: day separators, grouped runs, the "new messages" line, mention chips,
// drawing-location chips and reactions. It follows new messages while the reader is at the bottom
// and otherwise offers a jump to the latest.
import { MapPin, Pencil, SmilePlus, Trash2 } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { translate, useLang, useT, type Lang } from '../core/i18n/i18n';
import { avatarColor, initialOf } from '../core/projects/memberIdentity';
import type { MemberSummary } from '../core/projects/projectSummary';
import { IconButton } from '../core/ui/IconButton';
import { MentionText } from '../notify/MentionText';
import type { MentionCandidate, MentionPick } from '../notify/mentions';
import { clockTime, dayName, layoutMessages, menuPosition, reactionCounts } from './chatLayout';
import { REACTIONS, type ChatMessage, type DrawingRef, type Reaction } from './chatRecords';
import { MessageEditor } from './MessageEditor';

/** Within this many pixels of the bottom the list follows new messages. */
const FOLLOW_PX = 80;

export interface MessageListProps {
  messages: readonly ChatMessage[];
  refs: ReadonlyMap<string, DrawingRef>;
  reactions: readonly Reaction[];
  readMark: string | null;
  userId: string;
  members: readonly MemberSummary[];
  candidates: readonly MentionCandidate[];
  onReact(messageId: string, emoji: string, mine: boolean): void;
  onOpenLocation(ref: DrawingRef): void;
  /** Saves an edit of the user's own message; resolves false when it failed. */
  onEdit(messageId: string, text: string, picks: readonly MentionPick[]): Promise<boolean>;
  onDelete(messageId: string): void;
}

function dayText(day: Date, lang: Lang): string {
  const name = dayName(day, new Date());
  if (name) return translate(lang, name === 'today' ? 'chat.today' : 'chat.yesterday');
  const m = lang === 'ko' ? day.getMonth() + 1 : day.toLocaleDateString('en-US', { month: 'short' });
  return translate(lang, 'chat.date', { m, d: day.getDate() });
}

export function MessageList(props: MessageListProps) {
  const t = useT();
  const lang = useLang();
  const list = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const [behind, setBehind] = useState(false);
  const [menu, setMenu] = useState<{ messageId: string; left: number; top: number } | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const items = layoutMessages(props.messages, props.userId, props.readMark);

  useLayoutEffect(() => {
    const el = list.current;
    if (el && following.current) el.scrollTop = el.scrollHeight;
  }, [props.messages]);

  const nameOf = (author: string | null) => {
    if (author === props.userId) return t('chat.me');
    return props.members.find((m) => m.id === author)?.name ?? author?.slice(0, 8) ?? '';
  };

  return (
    <div className="vd-chat-list-wrap">
      <div
        ref={list}
        className="vd-chat-list"
        role="log"
        aria-label={t('chat.messages')}
        onScroll={(event) => {
          const el = event.currentTarget;
          following.current = el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_PX;
          setBehind(!following.current);
        }}
      >
        {props.messages.length === 0 && <p className="vd-muted">{t('chat.empty')}</p>}
        {items.map((item) => {
          if (item.kind === 'day')
            return (
              <div key={item.key} className="vd-chat-day" role="separator">
                {dayText(item.day, lang)}
              </div>
            );
          if (item.kind === 'new')
            return (
              <div key={item.key} className="vd-chat-new-line" role="separator">
                {t('chat.newMessages')}
              </div>
            );
          const { message, grouped } = item;
          const member = props.members.find((m) => m.id === message.author);
          const ref = props.refs.get(message.id);
          const counts = reactionCounts(props.reactions, message.id, props.userId);
          return (
            <article key={item.key} className={grouped ? 'vd-chat-message vd-chat-grouped' : 'vd-chat-message'} aria-label={nameOf(message.author)}>
              <div className="vd-chat-gutter">
                {grouped ? (
                  <time className="vd-muted">{clockTime(message.created_at)}</time>
                ) : (
                  <span className="vd-chat-avatar" style={{ background: member?.color ?? avatarColor(message.author ?? '') }} aria-hidden="true">
                    {member ? initialOf(member.name) : '·'}
                  </span>
                )}
              </div>
              <div className="vd-chat-content">
                {!grouped && (
                  <header>
                    <strong>{nameOf(message.author)}</strong> <time className="vd-muted">{clockTime(message.created_at)}</time>
                  </header>
                )}
                {editing === message.id ? (
                  <MessageEditor
                    body={message.body}
                    userId={props.userId}
                    candidates={props.candidates}
                    onSave={async (text, picks) => {
                      const saved = await props.onEdit(message.id, text, picks);
                      if (saved) setEditing(null);
                      return saved;
                    }}
                    onCancel={() => setEditing(null)}
                  />
                ) : (
                  message.body && (
                    <p className="vd-chat-body">
                      <MentionText body={message.body} candidates={props.candidates} currentUserId={props.userId} />
                      {message.edited_at && <span className="vd-muted"> {t('chat.edited')}</span>}
                    </p>
                  )
                )}
                {ref && (
                  <div className="vd-chat-location">
                    <MapPin size={14} aria-hidden="true" />
                    <span>{t('chat.location', { page: ref.page_index + 1 })}</span>
                    <button type="button" className="vd-link-button" onClick={() => props.onOpenLocation(ref)}>
                      {t('chat.openLocation')}
                    </button>
                  </div>
                )}
                {message.author === props.userId && editing !== message.id && (
                  <div className="vd-chat-own-actions" role="group" aria-label={t('chat.messageActions')}>
                    {message.body && <IconButton icon={Pencil} label={t('chat.edit')} onClick={() => setEditing(message.id)} />}
                    <IconButton icon={Trash2} label={t('chat.delete')} onClick={() => props.onDelete(message.id)} />
                  </div>
                )}
                <div className="vd-chat-reactions" aria-label={t('chat.reactions')}>
                  {counts.map((r) => (
                    <button
                      key={r.emoji}
                      type="button"
                      className="vd-chat-reaction"
                      aria-pressed={r.mine}
                      onClick={() => props.onReact(message.id, r.emoji, r.mine)}
                    >
                      {r.emoji} {r.count}
                    </button>
                  ))}
                  <IconButton
                    icon={SmilePlus}
                    label={t('chat.addReaction')}
                    className="vd-chat-react"
                    onClick={(event) =>
                      setMenu({
                        messageId: message.id,
                        ...menuPosition(event.clientX, event.clientY, { width: window.innerWidth, height: window.innerHeight }),
                      })
                    }
                  />
                </div>
              </div>
            </article>
          );
        })}
      </div>
      {behind && (
        <button
          type="button"
          className="vd-chat-jump"
          onClick={() => {
            const el = list.current;
            if (el) el.scrollTop = el.scrollHeight;
            following.current = true;
            setBehind(false);
          }}
        >
          {t('chat.jumpToLatest')}
        </button>
      )}
      {menu && (
        <div
          className="vd-chat-menu"
          role="menu"
          aria-label={t('chat.addReaction')}
          style={{ left: menu.left, top: menu.top }}
          onMouseLeave={() => setMenu(null)}
        >
          {REACTIONS.map((emoji) => {
            const mine = props.reactions.some((r) => r.message_id === menu.messageId && r.emoji === emoji && r.user_id === props.userId);
            return (
              <button
                key={emoji}
                type="button"
                role="menuitem"
                onClick={() => {
                  props.onReact(menu.messageId, emoji, mine);
                  setMenu(null);
                }}
              >
                {emoji}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
