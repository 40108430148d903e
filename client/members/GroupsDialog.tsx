// The dialog "멤버 그룹": add groups by name and colour, delete them, and pick a group's members.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { confirm } from '../core/ui/confirmService';
import { addGroup, deleteGroup, GROUP_COLORS, loadGroups, setGroupMember, type GroupPlace, type MemberGroup } from './groupService';
import type { Member } from './memberRecord';
import { Button } from '../core/ui/Button';
import { Dialog } from '../core/ui/Dialog';

export interface GroupsDialogProps {
  client: SupabaseClient;
  projectId: string;
  members: readonly Member[];
  onClose(): void;
}

export function GroupsDialog({ client, projectId, members, onClose }: GroupsDialogProps) {
  const t = useT();
  const [groups, setGroups] = useState<MemberGroup[] | null>(null);
  const [places, setPlaces] = useState<GroupPlace[]>([]);
  const [selected, setSelected] = useState<string | null>(null);
  const [name, setName] = useState('');
  const [color, setColor] = useState<string>(GROUP_COLORS[0]);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);
  const loadFailed = t('members.groups.loadFailed');

  useEffect(() => {
    let wanted = true;
    loadGroups(client, projectId, loadFailed).then(
      (found) => {
        if (!wanted) return;
        setGroups(found.groups);
        setPlaces(found.places);
      },
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId, loadFailed, attempt]);

  /** Runs one change, shows its failure, and reads the groups again. */
  const run = async (change: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await change();
    } catch (failure) {
      setError((failure as Error).message);
    } finally {
      setBusy(false);
      reload();
    }
  };

  const active = members.filter((m) => m.status === 'active');
  const group = groups?.find((g) => g.id === selected) ?? null;
  const countOf = (id: string) => places.filter((p) => p.groupId === id).length;

  return (
    <Dialog title={t('members.groups.title')} onClose={onClose} className="vd-modal-form vd-groups">
      <form
        className="vd-row"
        onSubmit={(event) => {
          event.preventDefault();
          const trimmed = name.trim();
          if (!trimmed || busy) return;
          setName('');
          void run(() => addGroup(client, projectId, trimmed, color, t('members.groups.saveFailed')));
        }}
      >
        <input
          aria-label={t('members.groups.namePlaceholder')}
          placeholder={t('members.groups.namePlaceholder')}
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
        <select aria-label={t('members.groups.color')} value={color} onChange={(e) => setColor(e.target.value)} style={{ color }}>
          {GROUP_COLORS.map((c) => (
            <option key={c} value={c} style={{ color: c }}>
              ● {c}
            </option>
          ))}
        </select>
        <button type="submit" disabled={!name.trim() || busy}>
          {t('members.groups.add')}
        </button>
      </form>
      {error && <p role="alert">{error}</p>}
      {groups === null && !error && <p className="vd-muted">{t('members.groups.loading')}</p>}
      {groups?.length === 0 && <p className="vd-muted">{t('members.groups.empty')}</p>}
      <ul className="vd-groups-list" aria-label={t('members.groups.list')}>
        {groups?.map((g) => (
          <li key={g.id} className={g.id === selected ? 'vd-groups-selected' : undefined}>
            <button type="button" aria-pressed={g.id === selected} onClick={() => setSelected(g.id === selected ? null : g.id)}>
              <span className="vd-groups-dot" style={{ background: g.color }} aria-hidden="true" />
              {g.name} <span className="vd-muted">{t('members.groups.count', { n: countOf(g.id) })}</span>
            </button>
            <button
              type="button"
              aria-label={t('members.groups.delete', { name: g.name })}
              disabled={busy}
              onClick={() =>
                void confirm({ title: t('members.groups.deleteTitle'), message: t('members.groups.deleteConfirm'), danger: true }).then((ok) => {
                  if (!ok) return;
                  if (selected === g.id) setSelected(null);
                  void run(() => deleteGroup(client, g.id, t('members.groups.deleteFailed')));
                })
              }
            >
              ×
            </button>
          </li>
        ))}
      </ul>
      {group ? (
        <fieldset className="vd-groups-members">
          <legend>{t('members.groups.assigned', { name: group.name })}</legend>
          {active.map((m) => {
            const inGroup = places.some((p) => p.groupId === group.id && p.userId === m.id);
            return (
              <label key={m.id}>
                <input
                  type="checkbox"
                  checked={inGroup}
                  disabled={busy}
                  onChange={() => {
                    const place = { groupId: group.id, userId: m.id };
                    setPlaces((current) =>
                      inGroup ? current.filter((p) => !(p.groupId === place.groupId && p.userId === place.userId)) : [...current, place],
                    );
                    void run(() => setGroupMember(client, projectId, place, !inGroup, t('members.groups.assignFailed')));
                  }}
                />{' '}
                {m.name}
              </label>
            );
          })}
        </fieldset>
      ) : (
        groups && groups.length > 0 && <p className="vd-muted">{t('members.groups.pick')}</p>
      )}
      <div className="vd-modal-actions">
        <Button onClick={onClose}>{t('common.close')}</Button>
      </div>
    </Dialog>
  );
}
