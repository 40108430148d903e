// The engine for a view, loaded once (the browser build is shared), with the review-status table
// the canvas and panels draw with. Until it has loaded both are empty; a failed load is logged.
import { useEffect, useState } from 'react';
import { diagnostics } from '../diagnostics/diagnostics';
import type { ReviewStatusRow } from './annotations';
import { loadEngine } from './browser';
import type { Engine } from './engine';

export function useEngine(): { engine: Engine | null; reviewStatuses: ReviewStatusRow[] } {
  const [loaded, setLoaded] = useState<{ engine: Engine | null; reviewStatuses: ReviewStatusRow[] }>({ engine: null, reviewStatuses: [] });
  useEffect(() => {
    let mounted = true;
    loadEngine().then(
      (engine) => {
        if (mounted) setLoaded({ engine, reviewStatuses: engine.reviewStatuses() });
      },
      (error: unknown) => diagnostics().error('engine', '엔진을 불러오지 못했습니다', { error: String(error) }),
    );
    return () => {
      mounted = false;
    };
  }, []);
  return loaded;
}
