// The "멤버" popover of a channel: every active project member for a public channel, else the
// channel's own members; each with name (the user marked) and role.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Users } from 'lucide-react';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { Popover } from '../core/ui/Popover';
import { channelMemberIds } from './chatService';
import type { Channel } from './chatRecords';
import { channelMembersShown } from './chatLayout';

export interface ChannelMembersProps {
  client: SupabaseClient;
  channel: Channel;
  members: readonly MemberSummary[];
  userId: string;
}

export function ChannelMembers({ client, channel, members, userId }: ChannelMembersProps) {
  const t = useT();
  const [open, setOpen] = useState(false);
  // Null while a private channel's member list is read.
  const [ids, setIds] = useState<readonly string[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const isPublic = channel.kind === 'public' && !channel.is_dm;

  const toggle = (next: boolean) => {
    setOpen(next);
    if (!next || isPublic) return;
    setIds(null);
    setError(null);
    channelMemberIds(client, channel.id, t('chat.membersFailed')).then(setIds, (failure: Error) => setError(failure.message));
  };
  const shown = isPublic ? channelMembersShown(members, null) : ids && channelMembersShown(members, ids);

  return (
    <Popover
      label={t('chat.members')}
      open={open}
      onOpenChange={toggle}
      className="vd-chat-members"
      trigger={
        <Button variant="quiet" icon={Users}>
          {t('chat.members')}
        </Button>
      }
    >
      {error && <p role="alert">{error}</p>}
      {!error && !shown && <p className="vd-muted">{t('chat.loading')}</p>}
      {shown && (
        <ul aria-label={t('chat.members')}>
          {shown.map((m) => (
            <li key={m.id}>
              <span>{m.id === userId ? t('chat.memberMe', { name: m.name }) : m.name}</span>
              <span className="vd-muted">{t(`role.${m.role}`)}</span>
            </li>
          ))}
        </ul>
      )}
    </Popover>
  );
}
