// The two checks every change of an editor view passes: a read-only view refuses it where it
// starts (and says why), so nothing looks done that is not saved; and a markup that is shown but
// not held in the store (another member's live markup) is first taken into the store, unrecorded,
// when the user may change it (any review, or an owner's edit).
import { useCallback, useRef } from 'react';
import type { Annotation, Op } from '../annotations/annotation';
import type { AnnotationStore } from '../annotations/annotationStore';
import { mayChange, type EditSession } from '../../core/projects/capabilities';

export interface EditGuardOptions {
  store: AnnotationStore;
  /** What a change is refused with; null when the view may edit. */
  readOnlyText: string | null;
  shown: readonly Annotation[];
  session: EditSession | null;
  setStatus(text: string): void;
}

export function useEditGuard(options: EditGuardOptions) {
  const latest = useRef(options);
  latest.current = options;
  const refused = useCallback((): boolean => {
    const { readOnlyText, setStatus } = latest.current;
    if (!readOnlyText) return false;
    setStatus(readOnlyText);
    return true;
  }, []);
  const adopt = useCallback((ids: readonly string[], forReview = false) => {
    const { store, shown, session } = latest.current;
    const missing = ids.filter((id) => !store.getById(id));
    if (missing.length === 0) return;
    const byId = new Map(shown.map((a) => [a.id, a]));
    const ops: Op[] = [];
    for (const id of missing) {
      const found = byId.get(id);
      if (found && (forReview || mayChange(found, session))) ops.push({ op: 'add', annotation: found });
    }
    store.applyBatch(ops, { record: false });
  }, []);
  return { refused, adopt };
}
