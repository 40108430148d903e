// Inspection types of a project: short coded stamps an item carries on its pin. The item's detail
// shows them as chips to choose from; editors keep the list in a small dialog.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Trash2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import { Dialog } from '../core/ui/Dialog';
import { Field } from '../core/ui/Field';
import { IconButton } from '../core/ui/IconButton';
import { addStamp, deleteStamp, isStampCode, listStamps, type StampRow } from './issueService';

function StampDot({ color }: { color: string }) {
  // The colour is the project's own data, chosen per type.
  return <span className="vd-stamp-dot" style={{ background: color }} aria-hidden="true" />;
}

export interface StampChipsProps {
  stamps: readonly StampRow[];
  value: string | null;
  /** Null when the member may not change the type. */
  onChange: ((stampId: string | null) => void) | null;
  busy: boolean;
}

/** "No type" and one chip per type; the item's own is pressed. */
export function StampChips({ stamps, value, onChange, busy }: StampChipsProps) {
  const t = useT();
  const chips = [{ id: null, text: t('issues.types.none'), color: null }, ...stamps.map((s) => ({ id: s.id, text: `${s.code} ${s.label}`, color: s.color }))];
  return (
    <div className="vd-stamp-chips" role="group" aria-label={t('issues.types.chips')}>
      {chips.map((chip) => (
        <button
          key={chip.id ?? 'none'}
          type="button"
          className="vd-chip"
          aria-pressed={chip.id === (value ?? null)}
          disabled={!onChange || busy}
          onClick={() => onChange?.(chip.id)}
        >
          {chip.color && <StampDot color={chip.color} />}
          {chip.text}
        </button>
      ))}
    </div>
  );
}

export interface InspectionTypesDialogProps {
  client: SupabaseClient;
  projectId: string;
  onChanged(): void;
  onClose(): void;
}

export function InspectionTypesDialog({ client, projectId, onChanged, onClose }: InspectionTypesDialogProps) {
  const t = useT();
  const [stamps, setStamps] = useState<StampRow[]>([]);
  const [code, setCode] = useState('');
  const [label, setLabel] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [round, setRound] = useState(0);

  useEffect(() => {
    let wanted = true;
    listStamps(client, projectId).then(
      (rows) => wanted && setStamps(rows),
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId, round]);

  const run = async (work: () => Promise<void>): Promise<boolean> => {
    setBusy(true);
    setError(null);
    try {
      await work();
      onChanged();
      return true;
    } catch (failure) {
      setError((failure as Error).message);
      return false;
    } finally {
      setBusy(false);
      setRound((n) => n + 1);
    }
  };

  const add = async () => {
    if (!isStampCode(code)) return setError(t('issues.types.codeInvalid'));
    if (!label.trim()) return setError(t('issues.types.labelRequired'));
    if (await run(() => addStamp(client, projectId, code, label.trim()))) {
      setCode('');
      setLabel('');
    }
  };

  const remove = async (stamp: StampRow) => {
    if (!(await confirm({ title: t('issues.types.delete', { code: stamp.code }), message: t('issues.types.confirmDelete'), danger: true }))) return;
    await run(() => deleteStamp(client, stamp.id));
  };

  return (
    <Dialog title={t('issues.types.title')} onClose={onClose} closeOnOutsideClick={false} className="vd-types-dialog">
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}
      {stamps.length === 0 ? (
        <p className="vd-muted">{t('issues.types.empty')}</p>
      ) : (
        <ul className="vd-types-list">
          {stamps.map((stamp) => (
            <li key={stamp.id}>
              <StampDot color={stamp.color} />
              <strong>{stamp.code}</strong> {stamp.label}
              <IconButton icon={Trash2} label={t('issues.types.delete', { code: stamp.code })} disabled={busy} onClick={() => void remove(stamp)} />
            </li>
          ))}
        </ul>
      )}
      <form
        className="vd-types-add"
        onSubmit={(event) => {
          event.preventDefault();
          void add();
        }}
      >
        <Field label={t('issues.types.code')} value={code} onChange={setCode} maxLength={8} />
        <Field label={t('issues.types.label')} value={label} onChange={setLabel} />
        <Button type="submit" variant="primary" disabled={busy}>
          {t('issues.types.add')}
        </Button>
      </form>
      <div className="vd-modal-actions">
        <Button onClick={onClose}>{t('common.close')}</Button>
      </div>
    </Dialog>
  );
}
