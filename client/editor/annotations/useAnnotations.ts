// The editor view's snapshot of its store: all annotations and whether undo and redo are possible,
// refreshed on every change notification.
import { useEffect, useState } from 'react';
import type { Annotation } from './annotation';
import type { AnnotationStore } from './annotationStore';

export interface AnnotationSnapshot {
  annotations: Annotation[];
  canUndo: boolean;
  canRedo: boolean;
}

function read(store: AnnotationStore): AnnotationSnapshot {
  return { annotations: store.getAll(), canUndo: store.canUndo(), canRedo: store.canRedo() };
}

export function useAnnotations(store: AnnotationStore): AnnotationSnapshot {
  const [snapshot, setSnapshot] = useState(() => read(store));
  useEffect(() => {
    setSnapshot(read(store));
    return store.onChange(() => setSnapshot(read(store)));
  }, [store]);
  return snapshot;
}
