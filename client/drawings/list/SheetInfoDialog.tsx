// Edits drawing number, discipline, floor and zone of one sheet, or the last three of several.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../../core/i18n/i18n';
import { infoEmpty, sheetInfoPatch } from './sheetInfoPatch';
import { infoFailed, updateSheetInfo, updateSheetsInfo } from './sheetListService';
import type { SheetRecord } from '../sheetRecord';
import { Button } from '../../core/ui/Button';
import { Dialog } from '../../core/ui/Dialog';

export interface SheetInfoDialogProps {
  client: SupabaseClient;
  sheets: readonly SheetRecord[];
  onClose(): void;
  onSaved(): void;
}

export function SheetInfoDialog({ client, sheets, onClose, onSaved }: SheetInfoDialogProps) {
  const t = useT();
  const single = sheets.length === 1 ? sheets[0]! : null;
  const [code, setCode] = useState(single?.code ?? '');
  const [discipline, setDiscipline] = useState(single?.discipline ?? '');
  const [floor, setFloor] = useState(single?.floor ?? '');
  const [zone, setZone] = useState(single?.zone ?? '');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const save = async () => {
    const patch = sheetInfoPatch({ code: single ? code : undefined, discipline, floor, zone });
    if (!patch) return setError(infoEmpty());
    setBusy(true);
    setError(null);
    try {
      if (single) {
        await updateSheetInfo(client, single.id, patch);
      } else {
        const failed = await updateSheetsInfo(
          client,
          sheets.map((s) => s.id),
          patch,
        );
        if (failed > 0) {
          onSaved();
          return setError(t('sheetlist.bulkInfoFailed', { n: failed }));
        }
      }
      onSaved();
      onClose();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : infoFailed());
    } finally {
      setBusy(false);
    }
  };

  const field = (label: string, value: string, set: (v: string) => void) => (
    <label>
      {label}
      <input value={value} onChange={(e) => set(e.target.value)} />
    </label>
  );
  const title = single ? t('sheetlist.infoTitle') : t('sheetlist.bulkInfo');
  return (
    <Dialog title={title} onClose={onClose} closeOnOutsideClick={false}>
      <form
        className="vd-modal-form"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        {!single && <p className="vd-muted">{t('sheetlist.bulkHint')}</p>}
        {single && field(t('sheetlist.code'), code, setCode)}
        {field(t('sheetlist.discipline'), discipline, setDiscipline)}
        {field(t('sheetlist.floor'), floor, setFloor)}
        {field(t('sheetlist.zone'), zone, setZone)}
        {error && <p role="alert">{error}</p>}
        <div className="vd-modal-actions">
          <Button onClick={onClose}>{t('sheetlist.cancel')}</Button>
          <Button type="submit" variant="primary" disabled={busy}>
            {t('sheetlist.save')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
