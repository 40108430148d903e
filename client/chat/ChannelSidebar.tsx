// The chat's left column: channels (default first) and direct messages with unread badges, a new
// channel for members with the upload right, and a member picker that opens a direct message.
import { Hash, Lock, Plus } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useT } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { IconButton } from '../core/ui/IconButton';
import { badgeText } from './chatLayout';
import { dmPeer, type Channel } from './chatRecords';

export interface ChannelSidebarProps {
  channels: readonly Channel[];
  dms: readonly Channel[];
  unread: ReadonlyMap<string, number>;
  selected: string | null;
  userId: string;
  members: readonly MemberSummary[];
  mayCreate: boolean;
  onSelect(id: string): void;
  onCreate(name: string): Promise<boolean>;
  onOpenDm(peer: string): void;
  /** Shown under the lists (the archived channels). */
  footer?: ReactNode;
}

export function channelLabel(channel: Channel, members: readonly MemberSummary[], userId: string, t: ReturnType<typeof useT>): string {
  if (channel.is_dm) {
    const peer = dmPeer(channel, userId);
    return members.find((m) => m.id === peer)?.name ?? peer?.slice(0, 8) ?? '';
  }
  return channel.is_default ? t('chat.defaultChannel') : channel.name;
}

export function ChannelSidebar(props: ChannelSidebarProps) {
  const t = useT();
  const [name, setName] = useState('');
  const [picking, setPicking] = useState(false);
  const [filter, setFilter] = useState('');
  const peers = props.members
    .filter((m) => m.status === 'active' && m.id !== props.userId && m.name.toLowerCase().includes(filter.trim().toLowerCase()))
    .sort((a, b) => a.name.localeCompare(b.name, 'ko'));

  const row = (channel: Channel) => {
    const count = channel.id === props.selected ? 0 : (props.unread.get(channel.id) ?? 0);
    const Icon = channel.kind === 'private' && !channel.is_dm ? Lock : Hash;
    return (
      <li key={channel.id}>
        <button
          type="button"
          className={channel.id === props.selected ? 'vd-chat-channel vd-chat-channel-on' : 'vd-chat-channel'}
          aria-current={channel.id === props.selected ? 'true' : undefined}
          onClick={() => props.onSelect(channel.id)}
        >
          {!channel.is_dm && <Icon size={14} aria-hidden="true" />}
          <span className="vd-chat-channel-name">{channelLabel(channel, props.members, props.userId, t)}</span>
          {count > 0 && (
            <span className="vd-chat-badge" aria-label={t('chat.unread', { n: count })}>
              {badgeText(count)}
            </span>
          )}
        </button>
      </li>
    );
  };

  return (
    <nav className="vd-chat-side" aria-label={t('chat.title')}>
      <h3>{t('chat.channels')}</h3>
      <ul aria-label={t('chat.channels')}>{props.channels.map(row)}</ul>
      {props.mayCreate && (
        <form
          className="vd-chat-new"
          onSubmit={(event) => {
            event.preventDefault();
            if (!name.trim()) return;
            void props.onCreate(name).then((made) => made && setName(''));
          }}
        >
          <input value={name} maxLength={40} aria-label={t('chat.newChannel')} placeholder={t('chat.newChannel')} onChange={(e) => setName(e.target.value)} />
          <IconButton icon={Plus} label={t('chat.createChannel')} type="submit" disabled={!name.trim()} />
        </form>
      )}
      <h3>
        {t('chat.dms')}
        <IconButton icon={Plus} label={t('chat.newDm')} onClick={() => setPicking((open) => !open)} aria-expanded={picking} />
      </h3>
      {picking && (
        <div className="vd-chat-picker">
          <input autoFocus value={filter} aria-label={t('chat.newDm')} placeholder={t('chat.newDm')} onChange={(e) => setFilter(e.target.value)} />
          {peers.length === 0 && <p className="vd-muted">{t('chat.noPeers')}</p>}
          <ul>
            {peers.map((m) => (
              <li key={m.id}>
                <button
                  type="button"
                  onClick={() => {
                    setPicking(false);
                    setFilter('');
                    props.onOpenDm(m.id);
                  }}
                >
                  {m.name}
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
      <ul aria-label={t('chat.dms')}>{props.dms.map(row)}</ul>
      {props.footer}
    </nav>
  );
}
