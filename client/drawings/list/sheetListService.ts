// The sheet list's changes on the server: locking, info edits and deleting whole chains.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../../core/backend/backendClient';
import { REFUSAL, refusalCode } from '../../core/backend/refusal';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import type { SheetRecord } from '../sheetRecord';
import { listChainVersions } from '../sheetService';
import { deleteFailed, linkedParts, linkedRefusal, lockedDelete, SheetDeleteError, type LinkedCounts } from './deleteOutcome';
import type { SheetInfoPatch } from './sheetInfoPatch';
import { uiText } from '../../core/i18n/i18n';

export const lockFailed = () => uiText('sheetlist.lockFailed');
export const infoFailed = () => uiText('sheetlist.infoFailed');
export const lockedEdit = () => uiText('sheetlist.lockedEdit');

export async function setSheetLocked(client: SupabaseClient, sheetId: string, locked: boolean): Promise<void> {
  const { error } = await client.rpc('lock_sheet', { p_sheet: sheetId, p_locked: locked });
  if (error) throw new Error(errorMessage(error, lockFailed()));
}

/** Applies the patch to one sheet; a row the server did not change (a past version, no right) fails. */
export async function updateSheetInfo(client: SupabaseClient, sheetId: string, patch: SheetInfoPatch): Promise<void> {
  const { data, error } = await client.from('sheets').update(patch).eq('id', sheetId).select('id');
  if (error) {
    throw new Error(refusalCode(error) === REFUSAL.sheetLocked ? lockedEdit() : errorMessage(error, infoFailed()));
  }
  if (!data || data.length === 0) throw new Error(infoFailed());
}

/** Applies the patch to each sheet in turn; returns how many failed. */
export async function updateSheetsInfo(client: SupabaseClient, sheetIds: readonly string[], patch: SheetInfoPatch): Promise<number> {
  let failed = 0;
  for (const id of sheetIds) {
    try {
      await updateSheetInfo(client, id, patch);
    } catch (failure) {
      failed += 1;
      diagnostics().warn('sheets', 'Bulk info edit failed', { sheet: id, error: String(failure) });
    }
  }
  return failed;
}

// Tables of linked work that this server does not have yet count as holding nothing.
const ABSENT_TABLE = /PGRST205|42P01|does not exist|Could not find the table/i;
const reportedAbsent = new Set<string>();

async function countLinked(client: SupabaseClient, table: string, chainIds: readonly string[]): Promise<number> {
  const { count, error, status } = await client
    .from(table)
    .select('id', { count: 'exact', head: true })
    .in('chain_id', [...chainIds]);
  if (!error) return count ?? 0;
  if (status === 404 || ABSENT_TABLE.test(`${error.code ?? ''} ${error.message ?? ''}`)) {
    if (!reportedAbsent.has(table)) {
      reportedAbsent.add(table);
      diagnostics().info('sheets', 'Linked-work table absent; counted as empty', { table });
    }
    return 0;
  }
  throw new SheetDeleteError(errorMessage(error, deleteFailed()), 'other');
}

export async function countLinkedWork(client: SupabaseClient, versionIds: readonly string[]): Promise<LinkedCounts> {
  const [issues, rfis, submittals] = await Promise.all([
    countLinked(client, 'issues', versionIds),
    countLinked(client, 'rfis', versionIds),
    countLinked(client, 'submittal_items', versionIds),
  ]);
  return { issues, rfis, submittals };
}

/**
 * Deletes every version of the sheet's chain. Refuses before removing anything when the chain is
 * locked or has linked work. Only rows are deleted here: the server removes their files once the
 * rows are gone, so a refused delete never loses a file.
 */
export async function deleteSheetChain(client: SupabaseClient, sheet: SheetRecord): Promise<void> {
  const listed = sheet.sheetNo ? await listChainVersions(client, sheet.projectId, sheet.sheetNo) : [];
  const versions = listed.length > 0 ? listed : [sheet];
  if (versions.some((version) => version.lockedAt)) throw new SheetDeleteError(lockedDelete(), 'locked');

  const ids = versions.map((version) => version.id);
  const parts = linkedParts(await countLinkedWork(client, ids));
  if (parts) throw new SheetDeleteError(linkedRefusal(parts), 'linked');

  const { data, error } = await client.from('sheets').delete().in('id', ids).select('id');
  if (error) {
    if (refusalCode(error) === REFUSAL.sheetLocked) throw new SheetDeleteError(lockedDelete(), 'locked');
    throw new SheetDeleteError(errorMessage(error, deleteFailed()), 'other');
  }
  // Rows the server silently kept (no right to them) are a failure, not a success.
  if (!data || data.length === 0) throw new SheetDeleteError(deleteFailed(), 'other');
}

/** Deletes each sheet's chain in turn; returns the failures for the summary. */
export async function deleteSheetChains(client: SupabaseClient, sheets: readonly SheetRecord[]): Promise<unknown[]> {
  const failures: unknown[] = [];
  for (const sheet of sheets) {
    try {
      await deleteSheetChain(client, sheet);
    } catch (failure) {
      failures.push(failure);
      diagnostics().warn('sheets', 'Bulk delete failed', { sheet: sheet.id, error: String(failure) });
    }
  }
  return failures;
}
