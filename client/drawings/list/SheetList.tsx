// The project's sheet list: filters, favourites, selection with its bulk actions, and the cards.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useMemo, useState } from 'react';
import type { ReviewStatusRow } from '../../core/engine/annotations';
import { loadEngine } from '../../core/engine/browser';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { useT } from '../../core/i18n/i18n';
import { can } from '../../core/projects/capabilities';
import type { Role } from '../../core/projects/projectSummary';
import { SheetCard } from '../SheetCard';
import type { SheetRecord } from '../sheetRecord';
import { countRefusals } from './deleteOutcome';
import { chainKeyOf, readFavourites, toggleFavourite } from './favouriteSheets';
import { InlineConfirm } from './InlineConfirm';
import { isSideFormat } from './mergeSheets';
import { MergeDialog } from './MergeDialog';
import { setsOfSheets } from '../../core/projects/projectSummary';
import { chipValues, NO_FILTER, visibleSheets, type SheetFilter } from './sheetFilter';
import { SheetFilterBar } from './SheetFilterBar';
import { SheetInfoDialog } from './SheetInfoDialog';
import { deleteSheetChains } from './sheetListService';
import { listVersionSets, loadTags, type ProjectTags, type VersionSet } from './sheetTags';

export interface SheetListProps {
  client: SupabaseClient;
  projectId: string;
  /** Kept with a pin, so the offline storage view can name the sheet's project. */
  projectName?: string;
  role: Role;
  userId: string | null;
  /** The project's current sheets; null while loading. */
  sheets: readonly SheetRecord[] | null;
  onOpen(sheet: SheetRecord): void;
  /** Rows changed on the server: reload the sheets. */
  onReload(): void;
}

type Bulk = 'delete' | 'info' | 'merge' | null;

function useReviewStatuses(): ReviewStatusRow[] {
  const [statuses, setStatuses] = useState<ReviewStatusRow[]>([]);
  useEffect(() => {
    let live = true;
    loadEngine().then(
      (engine) => live && setStatuses(engine.reviewStatuses()),
      (failure: unknown) => diagnostics().warn('sheets', 'Review statuses unavailable', { error: String(failure) }),
    );
    return () => {
      live = false;
    };
  }, []);
  return statuses;
}

export function SheetList({ client, projectId, projectName = '', role, userId, sheets, onOpen, onReload }: SheetListProps) {
  const t = useT();
  const [filter, setFilter] = useState<SheetFilter>(NO_FILTER);
  const [favourites, setFavourites] = useState(() => readFavourites(userId, projectId));
  const [selection, setSelection] = useState<string[]>([]);
  const [projectTags, setProjectTags] = useState<ProjectTags>({ tags: [], byChain: new Map(), chainSheetIds: new Map() });
  const [versionSets, setVersionSets] = useState<VersionSet[]>([]);
  const [tagRound, setTagRound] = useState(0);
  const [bulk, setBulk] = useState<Bulk>(null);
  const [busy, setBusy] = useState(false);
  const [notices, setNotices] = useState<string[]>([]);
  const reviewStatuses = useReviewStatuses();
  const mayUpload = can(role, 'uploadSheets');
  const mayDelete = can(role, 'deleteSheets');
  const all = useMemo(() => sheets ?? [], [sheets]);

  useEffect(() => setFavourites(readFavourites(userId, projectId)), [userId, projectId]);
  useEffect(() => {
    let live = true;
    loadTags(client, projectId).then(
      (loaded) => live && setProjectTags(loaded),
      (failure: unknown) => diagnostics().warn('sheets', 'Tags not loaded', { error: String(failure) }),
    );
    listVersionSets(client, projectId).then(
      (sets) => live && setVersionSets(sets),
      (failure: unknown) => diagnostics().warn('sheets', 'Version sets not loaded', { error: String(failure) }),
    );
    return () => {
      live = false;
    };
  }, [client, projectId, sheets, tagRound]);
  // Selected sheets that are gone after a reload leave the selection.
  useEffect(() => setSelection((ids) => ids.filter((id) => all.some((s) => s.id === id))), [all]);

  const context = useMemo(
    () => ({
      tagIdsOf: (s: SheetRecord) => projectTags.byChain.get(chainKeyOf(s)) ?? [],
      isFavourite: (s: SheetRecord) => favourites.has(chainKeyOf(s)),
    }),
    [projectTags, favourites],
  );
  const shown = useMemo(() => visibleSheets(all, filter, context), [all, filter, context]);
  const sets = useMemo(() => setsOfSheets(all), [all]);
  const chips = useMemo(() => ({ discipline: chipValues(all, 'discipline'), floor: chipValues(all, 'floor'), zone: chipValues(all, 'zone') }), [all]);
  const selectedSheets = selection.map((id) => all.find((s) => s.id === id)).filter((s): s is SheetRecord => s !== undefined);
  const mayMerge = mayUpload && selectedSheets.length >= 2 && !selectedSheets.some(isSideFormat);
  const allShownSelected = shown.length > 0 && shown.every((s) => selection.includes(s.id));
  const reloadTags = useCallback(() => setTagRound((n) => n + 1), []);

  const toggleSelected = (sheet: SheetRecord) => setSelection((ids) => (ids.includes(sheet.id) ? ids.filter((id) => id !== sheet.id) : [...ids, sheet.id]));
  const toggleAll = () =>
    setSelection((ids) =>
      allShownSelected ? ids.filter((id) => !shown.some((s) => s.id === id)) : [...ids, ...shown.map((s) => s.id).filter((id) => !ids.includes(id))],
    );
  const closeBulk = () => setBulk(null);

  const deleteSelected = async () => {
    setBusy(true);
    const refusals = countRefusals(await deleteSheetChains(client, selectedSheets));
    const next: string[] = [];
    if (refusals.locked > 0) next.push(t('sheetlist.bulkDeleteLocked', { n: refusals.locked }));
    if (refusals.linked > 0) next.push(t('sheetlist.bulkDeleteLinked', { n: refusals.linked }));
    if (refusals.other > 0) next.push(t('sheetlist.bulkDeleteOther', { n: refusals.other }));
    setNotices(next);
    setSelection([]);
    setBusy(false);
    setBulk(null);
    onReload();
  };

  if (sheets === null) return null;
  if (sheets.length === 0) {
    return <p className="vd-muted">{mayUpload ? t('sheets.emptyUpload') : t('sheets.emptyNoRight')}</p>;
  }

  return (
    <div className="vd-sheet-list">
      <SheetFilterBar filter={filter} sets={sets} versionSets={versionSets} tags={projectTags.tags} chips={chips} onChange={setFilter} />
      <div className="vd-selection-bar">
        <label>
          <input type="checkbox" checked={allShownSelected} onChange={toggleAll} /> {t('sheetlist.selectAll')}
        </label>
        {selection.length > 0 && (
          <>
            <span>{t('sheetlist.selected', { n: selection.length })}</span>
            <button type="button" disabled={!mayDelete || busy} onClick={() => setBulk('delete')}>
              {t('sheetlist.deleteSelected')}
            </button>
            {mayMerge && (
              <button type="button" disabled={busy} onClick={() => setBulk('merge')}>
                {t('sheetlist.merge')}
              </button>
            )}
            {mayUpload && (
              <button type="button" disabled={busy} onClick={() => setBulk('info')}>
                {t('sheetlist.bulkInfo')}
              </button>
            )}
            <button type="button" disabled={busy} onClick={() => setSelection([])}>
              {t('sheetlist.clearSelection')}
            </button>
          </>
        )}
      </div>
      {bulk === 'delete' && (
        <InlineConfirm
          message={t('sheetlist.bulkDeleteConfirm', { n: selectedSheets.length })}
          busy={busy}
          onCancel={closeBulk}
          onConfirm={() => void deleteSelected()}
        />
      )}
      {notices.length > 0 && (
        <div className="vd-sheet-notices" role="alert">
          {notices.map((notice) => (
            <p key={notice}>{notice}</p>
          ))}
          <button type="button" onClick={() => setNotices([])}>
            {t('sheetlist.close')}
          </button>
        </div>
      )}
      {shown.length === 0 && <p className="vd-muted">{t('sheetlist.noMatch')}</p>}
      <ul className="vd-sheet-grid" aria-label={t('projectTab.sheets')}>
        {shown.map((sheet) => (
          <SheetCard
            userId={userId}
            projectName={projectName}
            key={sheet.id}
            client={client}
            sheet={sheet}
            role={role}
            tags={projectTags.tags}
            sheetTagIds={projectTags.byChain.get(chainKeyOf(sheet)) ?? []}
            chainSheetIds={projectTags.chainSheetIds.get(chainKeyOf(sheet)) ?? [sheet.id]}
            reviewStatuses={reviewStatuses}
            favourite={favourites.has(chainKeyOf(sheet))}
            selected={selection.includes(sheet.id)}
            onOpen={onOpen}
            onToggleFavourite={(s) => setFavourites(toggleFavourite(userId, projectId, s))}
            onToggleSelected={toggleSelected}
            onChanged={onReload}
            onTagsChanged={reloadTags}
          />
        ))}
      </ul>
      {bulk === 'info' && <SheetInfoDialog client={client} sheets={selectedSheets} onClose={closeBulk} onSaved={onReload} />}
      {bulk === 'merge' && (
        <MergeDialog
          client={client}
          projectId={projectId}
          projectSheets={sheets}
          selectedIds={selection}
          sets={sets}
          onClose={closeBulk}
          onMerged={(skipped) => {
            setBulk(null);
            setSelection([]);
            setNotices(skipped.length > 0 ? [t('sheetlist.mergeSkipped', { n: skipped.length, names: skipped.join(', ') })] : []);
            onReload();
          }}
        />
      )}
    </div>
  );
}
