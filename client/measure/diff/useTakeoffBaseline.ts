// The baseline of the open drawing, loaded from and written to the offline store. The store only
// keeps it across reloads: a store that cannot be opened leaves the baseline in memory and says so.
import { useCallback, useEffect, useState } from 'react';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import type { DiffItem } from '../../core/engine/versions';
import { koreanText } from '../../core/i18n/i18n';
import { lazyOfflineKv } from '../../core/offline/offlineStore';
import { baselineStore, captureBaseline, type BaselineStore, type TakeoffBaseline } from './takeoffBaseline';

const defaultStore = baselineStore(lazyOfflineKv);

export interface BaselineState {
  baseline: TakeoffBaseline | null;
  /** A store failure, shown in the panel; the baseline still holds for this window. */
  warning: string | null;
  capture(items: readonly DiffItem[]): void;
  release(): void;
}

export function useTakeoffBaseline(key: string | null, store: BaselineStore = defaultStore): BaselineState {
  const [baseline, setBaseline] = useState<TakeoffBaseline | null>(null);
  const [warning, setWarning] = useState<string | null>(null);

  useEffect(() => {
    setBaseline(null);
    setWarning(null);
    if (!key) return;
    let live = true;
    store.load(key).then(
      (stored) => live && stored && setBaseline(stored),
      (error: unknown) => diagnostics().warn('takeoff', '[takeoffDiff] baseline load failed', { error: String(error) }),
    );
    return () => {
      live = false;
    };
  }, [key, store]);

  const remember = useCallback(
    (work: Promise<void>) =>
      work.then(
        () => setWarning(null),
        (error: unknown) => {
          diagnostics().warn('takeoff', '[takeoffDiff] baseline store failed', { error: String(error) });
          setWarning(koreanText('tdiff.storeFailed'));
        },
      ),
    [],
  );

  const capture = useCallback(
    (items: readonly DiffItem[]) => {
      const next = captureBaseline(items, new Date());
      setBaseline(next);
      if (key) void remember(store.save(key, next));
    },
    [key, store, remember],
  );
  const release = useCallback(() => {
    setBaseline(null);
    if (key) void remember(store.clear(key));
  }, [key, store, remember]);

  return { baseline, warning, capture, release };
}
