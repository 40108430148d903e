// One drawing of the sheet list: its facts, badges and the actions the member's role allows.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useState } from 'react';
import type { ReviewStatusRow } from '../core/engine/annotations';
import { loadEngine } from '../core/engine/browser';
import type { Calibration, SheetScaleSummary } from '../core/engine/measure';
import { useLang, useT } from '../core/i18n/i18n';
import { relativeTime } from '../core/i18n/relativeTime';
import { can } from '../core/projects/capabilities';
import { setLabel, type Role } from '../core/projects/projectSummary';
import { deleteFailed } from './list/deleteOutcome';
import { InlineConfirm } from './list/InlineConfirm';
import { reviewBadges } from './list/reviewBadges';
import { SheetInfoDialog } from './list/SheetInfoDialog';
import { deleteSheetChain, lockFailed, setSheetLocked } from './list/sheetListService';
import { SheetTagEditor } from './list/SheetTagEditor';
import type { ProjectTag } from './list/sheetTags';
import type { SheetRecord } from './sheetRecord';
import { SheetThumbnail } from './thumbnails/SheetThumbnail';
import { VersionHistory } from './VersionHistory';
import { Star } from 'lucide-react';
import { ShareDialog } from '../notify/ShareDialog';
import { OfflineBadge, PinButton } from './PinButton';

export interface SheetCardProps {
  client: SupabaseClient;
  sheet: SheetRecord;
  role: Role;
  /** The project's tags; the card shows those in `sheetTagIds`. */
  tags: readonly ProjectTag[];
  sheetTagIds: readonly string[];
  /** Every version id of the sheet's chain. */
  chainSheetIds: readonly string[];
  reviewStatuses: readonly ReviewStatusRow[];
  favourite: boolean;
  selected: boolean;
  onOpen(sheet: SheetRecord): void;
  onToggleFavourite(sheet: SheetRecord): void;
  onToggleSelected(sheet: SheetRecord): void;
  /** The sheet's rows changed on the server (lock, info, deletion): reload the list. */
  onChanged(): void;
  onTagsChanged(): void;
  /** The signed-in user: the pin control keeps their markups' baseline. */
  userId?: string | null;
  projectName?: string;
}

type Panel = 'tags' | 'info' | 'lock' | 'delete' | 'share' | null;

const messageOf = (failure: unknown, fallback: string) => (failure instanceof Error && failure.message ? failure.message : fallback);

export function SheetCard(props: SheetCardProps) {
  const { client, sheet, role, tags, sheetTagIds, favourite, selected } = props;
  const t = useT();
  const lang = useLang();
  const [showVersions, setShowVersions] = useState(false);
  const [panel, setPanel] = useState<Panel>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const scale = useScaleSummary(sheet.calibration);
  const mayEdit = can(role, 'uploadSheets');
  const mayLock = can(role, 'lockSheets');
  const mayDelete = can(role, 'deleteSheets');
  const mayShare = can(role, 'shareSheets');
  const locked = Boolean(sheet.lockedAt);
  const myTags = tags.filter((tag) => sheetTagIds.includes(tag.id));

  const toggle = (next: Panel) => {
    setError(null);
    setPanel(panel === next ? null : next);
  };
  const toggleVersions = () => setShowVersions(!showVersions);
  const run = async (work: () => Promise<void>, fallback: string) => {
    setBusy(true);
    setError(null);
    try {
      await work();
      setPanel(null);
      props.onChanged();
    } catch (failure) {
      setError(messageOf(failure, fallback));
    } finally {
      setBusy(false);
    }
  };

  return (
    <li className={`vd-sheet-card${selected ? ' is-selected' : ''}`} data-sheet-id={sheet.id}>
      <SheetThumbnail client={client} sheet={sheet} />
      <OfflineBadge sheetId={sheet.id} />
      <div className="vd-sheet-card-head">
        <input type="checkbox" checked={selected} aria-label={t('sheetlist.select', { name: sheet.name })} onChange={() => props.onToggleSelected(sheet)} />
        {locked && (
          <span className="vd-role-badge vd-lock-badge" title={t('sheetlist.lockedHint')}>
            {t('sheets.locked')}
          </span>
        )}
        {sheet.code && <span className="vd-sheet-code">{sheet.code}</span>}
        <button
          type="button"
          className="vd-star"
          aria-pressed={favourite}
          aria-label={favourite ? t('sheetlist.unfavourite') : t('sheetlist.favourite')}
          onClick={() => props.onToggleFavourite(sheet)}
        >
          <Star size={16} fill={favourite ? 'currentColor' : 'none'} aria-hidden="true" />
        </button>
        {props.userId && <PinButton client={client} sheet={sheet} userId={props.userId} projectName={props.projectName} />}
        <span className="vd-sheet-scale">{scale}</span>
      </div>
      <button type="button" className="vd-sheet-open" disabled={!sheet.opensEditor} onClick={() => props.onOpen(sheet)}>
        <strong className="vd-sheet-name">{sheet.name}</strong>
        <span className="vd-muted">{setLabel(sheet.set, t)}</span>
        {myTags.length > 0 && (
          <span className="vd-sheet-tags">
            {myTags.map((tag) => (
              <span key={tag.id} className="vd-tag-chip" style={{ borderColor: tag.color }}>
                {tag.name}
              </span>
            ))}
          </span>
        )}
        {sheet.versionNo > 1 && <span className="vd-sheet-version">v{sheet.versionNo}</span>}
        {sheet.revision && <span className="vd-muted">{t('sheetlist.revision', { revision: sheet.revision })}</span>}
        {(sheet.discipline || sheet.floor || sheet.zone) && (
          <span className="vd-muted">{[sheet.discipline, sheet.floor, sheet.zone].filter(Boolean).join(' · ')}</span>
        )}
        {sheet.markups > 0 && <span className="vd-muted">{t(sheet.markups === 1 ? 'sheets.markupCountOne' : 'sheets.markupCount', { n: sheet.markups })}</span>}
        <span className="vd-review-badges">
          {reviewBadges(sheet.reviewStatusCounts, props.reviewStatuses).map((badge) => (
            <span key={badge.value} className="vd-review-badge" style={{ color: badge.color, borderColor: badge.color }}>
              {t(badge.label)} {badge.count}
            </span>
          ))}
        </span>
        <time className="vd-muted" dateTime={sheet.createdAt ?? undefined}>
          {relativeTime(sheet.createdAt, Date.now(), lang)}
        </time>
      </button>
      {locked && <span className="vd-muted vd-lock-hint">{t('sheetlist.lockedHint')}</span>}
      <div className="vd-sheet-actions">
        {(mayEdit || myTags.length > 0) && (
          <button type="button" className="vd-link-button" aria-expanded={panel === 'tags'} onClick={() => toggle('tags')}>
            {t('sheetlist.tags')}
          </button>
        )}
        {mayEdit && (
          <button type="button" className="vd-link-button" onClick={() => toggle('info')}>
            {t('sheetlist.editInfo')}
          </button>
        )}
        {sheet.sheetNo && (
          <button type="button" className="vd-link-button" aria-expanded={showVersions} onClick={toggleVersions}>
            {t('sheets.versions')}
          </button>
        )}
        {mayShare && (
          <button type="button" className="vd-link-button" onClick={() => toggle('share')}>
            {t('share.open')}
          </button>
        )}
        {mayLock && (
          <button type="button" className="vd-link-button" onClick={() => toggle('lock')}>
            {locked ? t('sheetlist.unlock') : t('sheetlist.lock')}
          </button>
        )}
        <button
          type="button"
          className="vd-link-button"
          disabled={!mayDelete}
          title={mayDelete ? undefined : t('sheetlist.deleteNoRight')}
          onClick={() => toggle('delete')}
        >
          {t('sheetlist.delete')}
        </button>
      </div>
      {panel === 'tags' && (
        <SheetTagEditor
          client={client}
          projectId={sheet.projectId}
          sheetId={sheet.id}
          chainSheetIds={props.chainSheetIds}
          tags={tags}
          sheetTagIds={sheetTagIds}
          canEdit={mayEdit}
          onChanged={props.onTagsChanged}
        />
      )}
      {panel === 'share' && <ShareDialog client={client} sheetId={sheet.id} ifc={sheet.fileType === 'ifc'} onClose={() => setPanel(null)} />}
      {panel === 'info' && <SheetInfoDialog client={client} sheets={[sheet]} onClose={() => setPanel(null)} onSaved={props.onChanged} />}
      {panel === 'lock' && (
        <InlineConfirm
          message={locked ? t('sheetlist.unlockConfirm') : t('sheetlist.lockConfirm')}
          busy={busy}
          onCancel={() => setPanel(null)}
          onConfirm={() => void run(() => setSheetLocked(client, sheet.id, !locked), lockFailed())}
        />
      )}
      {panel === 'delete' && (
        <InlineConfirm
          message={t('sheetlist.deleteConfirm')}
          busy={busy}
          onCancel={() => setPanel(null)}
          onConfirm={() => void run(() => deleteSheetChain(client, sheet), deleteFailed())}
        />
      )}
      {error && <p role="alert">{error}</p>}
      {showVersions && <VersionHistory client={client} sheet={sheet} onOpen={props.onOpen} />}
    </li>
  );
}

/** The sheet's page scales in words ("1:100", "1:100 외", "미설정"); empty until the engine has loaded. */
function useScaleSummary(calibration: SheetRecord['calibration']): string {
  const t = useT();
  const [summary, setSummary] = useState<SheetScaleSummary | null>(null);
  useEffect(() => {
    let live = true;
    loadEngine().then(
      (engine) => live && setSummary(engine.measure.sheetScaleSummary(calibration as Record<string, Calibration>)),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [calibration]);
  if (!summary) return '';
  if (summary.distinct === 0) return t('sheets.scaleUnset');
  return summary.distinct === 1 ? summary.firstLabel : t('sheets.scaleSeveral', { label: summary.firstLabel });
}
