// The offline storage view: what this device keeps for use without a network (pinned sheets, how
// much room they take, whether the platform may evict them) and the conflicts the offline flush
// kept, each settled by the user with both versions in sight.
import type { SupabaseClient } from '@supabase/supabase-js';
import { HardDrive, Loader2, Pin, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import type { TextKey } from '../core/i18n/ko';
import { useT, type Translate } from '../core/i18n/i18n';
import { errorMessage } from '../core/backend/backendClient';
import { useOnline } from '../core/shell/useOnline';
import { Badge } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import { Dialog } from '../core/ui/Dialog';
import { IconButton } from '../core/ui/IconButton';
import { formatByteSize } from '../core/ui/byteSize';
import { toast } from '../core/ui/toastService';
import type { Annotation } from '../editor/annotations/annotation';
import { keepServerVersion, losingVersion, restoreLosingVersion } from '../sync/offline/conflictReview';
import { offlineCache, type OfflineCache, type SyncConflict } from '../sync/offline/offlineCache';
import { refreshPins, runPinOperation, usePins } from '../sync/offline/pinsStore';
import { unpinAsking } from './PinButton';

interface Usage {
  usageBytes: number;
  quotaBytes: number;
  pinnedBytes: number;
  pinnedCount: number;
  persisted: boolean;
}

export interface PinsDialogProps {
  client: SupabaseClient;
  projectId: string;
  userId: string;
  /** The project's sheets by id, for naming the sheets that hold conflicts. */
  sheetLabel(sheetId: string): string | null;
  onClose(): void;
}

function markupName(t: Translate, markup: Annotation): string {
  const label = markup.label?.trim();
  return label || t(`tool.${markup.type}` as TextKey);
}

function conflictText(conflict: SyncConflict): TextKey {
  if (conflict.winner === 'mine') return 'offline.conflictTheirsLost';
  return conflict.mine ? 'offline.conflictMineLost' : 'offline.conflictDeleteLost';
}

function restoreLabel(conflict: SyncConflict): TextKey {
  if (conflict.winner === 'mine') return 'offline.restoreTheirs';
  return conflict.mine ? 'offline.applyMine' : 'offline.applyDelete';
}

function VersionCell({ title, markup }: { title: string; markup: Annotation | null }) {
  const t = useT();
  return (
    <div className="vd-conflict-version">
      <span className="vd-muted">{title}</span>
      <span>{markup ? markupName(t, markup) : t('offline.versionDeleted')}</span>
      {markup?.updatedAt && <time className="vd-muted">{new Date(markup.updatedAt).toLocaleString()}</time>}
    </div>
  );
}

export function PinsDialog({ client, projectId, userId, sheetLabel, onClose }: PinsDialogProps) {
  const t = useT();
  const online = useOnline();
  const { pins, busy } = usePins();
  const [cache, setCache] = useState<OfflineCache | null>(null);
  const [usage, setUsage] = useState<Usage | null>(null);
  const [conflicts, setConflicts] = useState<{ sheetId: string; conflicts: SyncConflict[] }[]>([]);
  const [settling, setSettling] = useState<string | null>(null);

  const refresh = useCallback(async () => {
    const opened = await offlineCache();
    setCache(opened);
    if (!opened) return;
    await refreshPins();
    const [nextUsage, kept] = await Promise.all([opened.usage(), opened.listConflicts()]);
    setUsage(nextUsage);
    setConflicts(kept.filter((entry) => sheetLabel(entry.sheetId) !== null));
  }, [sheetLabel]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const settle = async (sheetId: string, conflict: SyncConflict, restore: boolean) => {
    if (!cache) return;
    setSettling(`${sheetId}:${conflict.annId}:${conflict.at}`);
    try {
      if (restore) await restoreLosingVersion({ client, cache, sheetId, projectId, userId }, conflict);
      else await keepServerVersion(cache, sheetId, conflict);
    } catch (error) {
      toast.error(errorMessage(error, t('sync.writeFailed')));
    } finally {
      setSettling(null);
      await refresh();
    }
  };

  const list = [...pins.values()].sort((a, b) => b.pinnedAt - a.pinnedAt);
  const conflictCount = conflicts.reduce((n, entry) => n + entry.conflicts.length, 0);
  const share = usage && usage.quotaBytes > 0 ? Math.min(1, usage.usageBytes / usage.quotaBytes) : null;

  return (
    <Dialog title={t('offline.pinsTitle')} onClose={onClose} className="vd-pins-dialog" description={t('offline.pinsDescription')}>
      {usage && (
        <div className="vd-pins-usage">
          <span>
            <Pin size={16} aria-hidden="true" /> {t('offline.pinsUsage', { n: usage.pinnedCount, size: formatByteSize(usage.pinnedBytes) })}
          </span>
          {share !== null && (
            <span className="vd-pins-quota">
              <HardDrive size={16} aria-hidden="true" /> {formatByteSize(usage.usageBytes)} / {formatByteSize(usage.quotaBytes)}
              <span
                className="vd-pins-bar"
                role="meter"
                aria-label={t('offline.storageUsage')}
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={Math.round(share * 100)}
              >
                <span style={{ width: `${share * 100}%` }} />
              </span>
            </span>
          )}
          {usage.persisted && <Badge tone="success">{t('offline.persisted')}</Badge>}
        </div>
      )}
      {list.length === 0 ? (
        <p className="vd-muted">{t('offline.pinsEmpty')}</p>
      ) : (
        <ul className="vd-pins-list" aria-label={t('offline.pinsList')}>
          {list.map((pin) => {
            const working = busy.has(pin.sheetId);
            const details = pin.projectName ? [pin.projectName] : [];
            if (pin.status === 'complete') {
              details.push(formatByteSize(pin.pdfBytes));
              if (pin.markupCount > 0) details.push(t('offline.markupCount', { n: pin.markupCount }));
            }
            return (
              <li key={pin.sheetId}>
                <div>
                  <strong>{pin.code.trim() ? `${pin.code} ${pin.name}` : pin.name}</strong>
                  <span className="vd-muted">{details.join(' · ')}</span>
                </div>
                {pin.status === 'pending' && <Loader2 size={16} className="vd-spin" aria-hidden="true" />}
                {pin.status === 'error' && (
                  <Badge tone="danger" title={pin.error}>
                    {t('offline.pinFailed')}
                  </Badge>
                )}
                <IconButton
                  icon={Trash2}
                  label={t('offline.unpin')}
                  disabled={working || !cache}
                  onClick={() => cache && void runPinOperation(pin.sheetId, () => unpinAsking(cache, pin.sheetId)).then(refresh)}
                />
              </li>
            );
          })}
        </ul>
      )}
      {conflictCount > 0 && (
        <section className="vd-conflicts" aria-label={t('offline.conflictsTitle', { n: conflictCount })}>
          <h3>{t('offline.conflictsTitle', { n: conflictCount })}</h3>
          {conflicts.map((entry) =>
            entry.conflicts.map((conflict) => {
              const id = `${entry.sheetId}:${conflict.annId}:${conflict.at}`;
              const mineOnServer = conflict.winner === 'mine';
              const shown = conflict.mine ?? conflict.theirs;
              return (
                <article key={id} className="vd-conflict">
                  <header>
                    <strong>{shown ? markupName(t, shown) : conflict.annId}</strong>
                    <span className="vd-muted">{sheetLabel(entry.sheetId)}</span>
                  </header>
                  <p>{t(conflictText(conflict))}</p>
                  <div className="vd-conflict-versions">
                    <VersionCell title={t('offline.versionServer')} markup={mineOnServer ? conflict.mine : conflict.theirs} />
                    <VersionCell title={t('offline.versionDevice')} markup={losingVersion(conflict)} />
                  </div>
                  <div className="vd-conflict-actions">
                    <Button disabled={settling !== null} onClick={() => void settle(entry.sheetId, conflict, false)}>
                      {t('offline.keepServer')}
                    </Button>
                    <Button
                      variant="primary"
                      disabled={settling !== null || !online}
                      title={online ? undefined : t('offline.resolveOnline')}
                      onClick={() => void settle(entry.sheetId, conflict, true)}
                    >
                      {t(restoreLabel(conflict))}
                    </Button>
                  </div>
                </article>
              );
            }),
          )}
        </section>
      )}
      <div className="vd-modal-actions">
        <Button onClick={onClose}>{t('common.close')}</Button>
      </div>
    </Dialog>
  );
}

/** The sheet toolbar's way into the offline storage view: "Offline · <pins>" once anything is pinned. */
export function PinsButton(props: Omit<PinsDialogProps, 'onClose'>) {
  const t = useT();
  const { ready, pins } = usePins();
  const [open, setOpen] = useState(false);
  if (!ready) return null;
  return (
    <>
      <Button icon={HardDrive} onClick={() => setOpen(true)}>
        {pins.size > 0 ? `${t('offline.pinsButton')} · ${pins.size}` : t('offline.pinsButton')}
      </Button>
      {open && <PinsDialog {...props} onClose={() => setOpen(false)} />}
    </>
  );
}
