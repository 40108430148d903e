// The pin control of a sheet card: keeps the sheet's file and markups on this device. Usable
// online, or offline to remove a copy; a complete pin shows the "offline" badge on the thumbnail.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Loader2, Pin } from 'lucide-react';
import { useOnline } from '../core/shell/useOnline';
import { useT } from '../core/i18n/i18n';
import { confirm } from '../core/ui/confirmService';
import { uiText } from '../core/i18n/i18n';
import { offlineCache, type OfflineCache } from '../sync/offline/offlineCache';
import { pinSheet } from '../sync/offline/pinning';
import { runPinOperation, usePins } from '../sync/offline/pinsStore';
import { loadSheetMarkups } from '../sync/markupService';
import { downloadSheetFile } from './sheetService';
import type { SheetRecord } from './sheetRecord';

/** Removes the offline copy, asking first when it holds edits not yet sent. */
export async function unpinAsking(cache: OfflineCache, sheetId: string): Promise<void> {
  if ((await cache.getDirty(sheetId)) && !(await confirm({ title: uiText('offline.unpin'), message: uiText('offline.unpinDirty'), danger: true }))) return;
  await cache.unpinSheet(sheetId);
}

async function togglePin(client: SupabaseClient, sheet: SheetRecord, userId: string, projectName: string): Promise<void> {
  const cache = await offlineCache();
  if (!cache) return;
  if (await cache.getPin(sheet.id)) return unpinAsking(cache, sheet.id);
  await pinSheet(cache, { id: sheet.id, code: sheet.code ?? '', name: sheet.name }, { id: sheet.projectId, name: projectName }, userId, {
    meta: sheet,
    downloadFile: async () => (await downloadSheetFile(client, sheet))?.data ?? null,
    loadMarkups: () => loadSheetMarkups(client, sheet.id),
  });
}

export function PinButton({ client, sheet, userId, projectName = '' }: { client: SupabaseClient; sheet: SheetRecord; userId: string; projectName?: string }) {
  const t = useT();
  const online = useOnline();
  const { ready, pins, busy } = usePins();
  if (!ready) return null;
  const pin = pins.get(sheet.id);
  const working = busy.has(sheet.id) || pin?.status === 'pending';
  const usable = online || pin !== undefined;
  const label = pin ? t('offline.unpin') : t('offline.pin');
  return (
    <>
      <button
        type="button"
        className="vd-pin"
        aria-pressed={pin !== undefined}
        aria-label={label}
        title={usable ? label : t('offline.pinOnlineOnly')}
        disabled={!usable || working}
        onClick={() => void runPinOperation(sheet.id, () => togglePin(client, sheet, userId, projectName))}
      >
        {working ? <Loader2 size={16} className="vd-spin" aria-hidden="true" /> : <Pin size={16} fill={pin ? 'currentColor' : 'none'} aria-hidden="true" />}
      </button>
      {pin?.status === 'error' && (
        <span className="vd-role-badge vd-pin-error" title={pin.error}>
          {t('offline.pinFailed')}
        </span>
      )}
    </>
  );
}

/** The thumbnail's "offline" badge of a complete pin. */
export function OfflineBadge({ sheetId }: { sheetId: string }) {
  const t = useT();
  const { pins } = usePins();
  if (pins.get(sheetId)?.status !== 'complete') return null;
  return (
    <span className="vd-role-badge vd-offline-badge" title={t('offline.badgeHint')}>
      {t('offline.badge')}
    </span>
  );
}
