// The archived channels under the channel list: read when opened; members with the upload right
// bring one back with "보관 해제".
import type { SupabaseClient } from '@supabase/supabase-js';
import { ArchiveRestore, ChevronDown, ChevronRight } from 'lucide-react';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { IconButton } from '../core/ui/IconButton';
import { archiveChannel, listArchived } from './chatService';
import type { Channel } from './chatRecords';

export interface ArchivedChannelsProps {
  client: SupabaseClient;
  projectId: string;
  mayManage: boolean;
  /** A channel came back into the list. */
  onRestored(channelId: string): void;
}

export function ArchivedChannels({ client, projectId, mayManage, onRestored }: ArchivedChannelsProps) {
  const t = useT();
  const [open, setOpen] = useState(false);
  const [channels, setChannels] = useState<Channel[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  const load = () => {
    setError(null);
    listArchived(client, projectId, t('chat.loadFailed')).then(setChannels, (failure: Error) => setError(failure.message));
  };
  const restore = (channel: Channel) => {
    setError(null);
    archiveChannel(client, channel.id, false, t('chat.unarchiveFailed')).then(
      () => {
        setChannels((list) => list && list.filter((c) => c.id !== channel.id));
        onRestored(channel.id);
      },
      (failure: Error) => setError(failure.message),
    );
  };

  return (
    <div className="vd-chat-archived">
      <button
        type="button"
        className="vd-chat-archived-toggle"
        aria-expanded={open}
        onClick={() => {
          if (!open) load();
          setOpen(!open);
        }}
      >
        {open ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
        {t('chat.archived')}
      </button>
      {open && error && <p role="alert">{error}</p>}
      {open && !error && channels === null && <p className="vd-muted">{t('chat.loading')}</p>}
      {open && channels?.length === 0 && <p className="vd-muted">{t('chat.noArchived')}</p>}
      {open && channels && channels.length > 0 && (
        <ul aria-label={t('chat.archived')}>
          {channels.map((channel) => (
            <li key={channel.id} className="vd-chat-archived-row">
              <span>{channel.name}</span>
              {mayManage && <IconButton icon={ArchiveRestore} label={t('chat.unarchive', { name: channel.name })} onClick={() => restore(channel)} />}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
