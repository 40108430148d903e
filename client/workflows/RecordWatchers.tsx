// The watchers of a workflow record: names with a remove button (for those who may remove any
// watcher, or on oneself), "관전"/"관전 해제" for oneself, and a member choice for adding others.
import { X } from 'lucide-react';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { IconButton } from '../core/ui/IconButton';
import { Select } from '../core/ui/Select';
import { memberName } from './memberName';

export interface RecordWatchersProps {
  watchers: readonly string[];
  members: readonly MemberSummary[];
  userId: string;
  /** May add others and remove any watcher. */
  manage: boolean;
  busy: boolean;
  onAdd(userId: string): void;
  onRemove(userId: string): void;
}

export function RecordWatchers({ watchers, members, userId, manage, busy, onAdd, onRemove }: RecordWatchersProps) {
  const t = useT();
  const [pick, setPick] = useState('');
  const watching = new Set(watchers);
  const addable = members.filter((m) => m.status === 'active' && !watching.has(m.id));
  return (
    <>
      <ul className="vd-rfi-watchers">
        {watchers.map((id) => (
          <li key={id}>
            {memberName(members, id)}
            {(manage || id === userId) && (
              <IconButton icon={X} label={t('rfis.removeWatcher', { name: memberName(members, id) })} disabled={busy} onClick={() => onRemove(id)} />
            )}
          </li>
        ))}
      </ul>
      <div className="vd-issue-status">
        <Button disabled={busy} onClick={() => (watching.has(userId) ? onRemove(userId) : onAdd(userId))}>
          {watching.has(userId) ? t('watchers.unwatch') : t('watchers.watch')}
        </Button>
        {manage && addable.length > 0 && (
          <>
            <Select
              label={t('rfis.addWatcher')}
              value={pick || 'none'}
              options={[{ value: 'none', label: '—' }, ...addable.map((m) => ({ value: m.id, label: m.name || m.id.slice(0, 8) }))]}
              onChange={(v) => setPick(v === 'none' ? '' : v)}
            />
            <Button
              disabled={busy || !pick}
              onClick={() => {
                onAdd(pick);
                setPick('');
              }}
            >
              {t('rfis.addWatcher')}
            </Button>
          </>
        )}
      </div>
    </>
  );
}
