// The markups of the open file, those of its shown page in drawing order (the engine's, once it has
// loaded), and how many each page holds (the page panel's badges).
import { useMemo } from 'react';
import type { Engine } from '../../core/engine/engine';
import type { Annotation } from './annotation';
import { orderAnnotations } from './ordering';

export function usePageMarkups(shown: readonly Annotation[], fileId: string | null, page: number, engine: Engine | null) {
  const fileMarkups = useMemo(() => (fileId ? shown.filter((a) => (a.fileId ?? 'f0') === fileId) : []), [shown, fileId]);
  const pageMarkups = useMemo(() => {
    const onPage = fileMarkups.filter((a) => a.pageIndex === page);
    return engine ? orderAnnotations(engine, onPage) : onPage;
  }, [fileMarkups, page, engine]);
  const markupsByPage = useMemo(() => {
    const counts = new Map<number, number>();
    for (const a of fileMarkups) counts.set(a.pageIndex, (counts.get(a.pageIndex) ?? 0) + 1);
    return counts;
  }, [fileMarkups]);
  return { fileMarkups, pageMarkups, markupsByPage };
}
