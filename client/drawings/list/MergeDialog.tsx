// Asks for the merged drawing's name and set, then merges the selection in selection order.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../../core/i18n/i18n';
import { UNSORTED_SET_NAME } from '../../core/projects/projectSummary';
import { SetSelect } from '../SetSelect';
import type { SheetRecord } from '../sheetRecord';
import { xhrTransport } from '../uploadTransport';
import { mergeFailed, mergeNameMissing, mergeSheets } from './mergeSheets';
import { Button } from '../../core/ui/Button';
import { Dialog } from '../../core/ui/Dialog';

export interface MergeDialogProps {
  client: SupabaseClient;
  projectId: string;
  projectSheets: readonly SheetRecord[] | null;
  selectedIds: readonly string[];
  sets: readonly string[];
  onClose(): void;
  /** After a merge; `skipped` names drawings that could not be read and are missing from it. */
  onMerged(skipped: string[]): void;
}

export function MergeDialog({ client, projectId, projectSheets, selectedIds, sets, onClose, onMerged }: MergeDialogProps) {
  const t = useT();
  const [name, setName] = useState('');
  const [targetSet, setTargetSet] = useState(sets[0] ?? UNSORTED_SET_NAME);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    if (busy) return;
    if (!name.trim()) return setError(mergeNameMissing());
    setBusy(true);
    setError(null);
    try {
      const outcome = await mergeSheets(client, { projectId, projectSheets, selectedIds, name, setName: targetSet, transport: xhrTransport });
      onMerged(outcome.skipped);
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : mergeFailed());
      setBusy(false);
    }
  };

  return (
    <Dialog title={t('sheetlist.merge')} onClose={onClose} closeOnOutsideClick={false}>
      <form
        className="vd-modal-form"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <label>
          {t('sheetlist.mergeName')}
          <input value={name} aria-required="true" autoFocus onChange={(e) => setName(e.target.value)} />
        </label>
        <SetSelect label={t('sheetlist.mergeSet')} sets={sets} value={targetSet} onChange={setTargetSet} />
        {busy && <p role="status">{t('sheetlist.merging')}</p>}
        {error && <p role="alert">{error}</p>}
        <div className="vd-modal-actions">
          <Button disabled={busy} onClick={onClose}>
            {t('sheetlist.cancel')}
          </Button>
          <Button type="submit" variant="primary" disabled={busy}>
            {t('sheetlist.mergeSubmit')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
