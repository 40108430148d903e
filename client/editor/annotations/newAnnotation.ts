// Identity and timestamps of a freshly made annotation.
import type { Annotation } from './annotation';

const ID_ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz';

/** "ann_" + epoch milliseconds + "_" + 7 random base-36 characters. */
export function newAnnotationId(now: number = Date.now(), random: () => number = Math.random): string {
  let suffix = '';
  for (let i = 0; i < 7; i++) suffix += ID_ALPHABET[Math.floor(random() * 36) % 36];
  return `ann_${now}_${suffix}`;
}

export type AnnotationDraft = Pick<Annotation, 'type' | 'source' | 'status' | 'pageIndex' | 'geometry' | 'style'> & Partial<Annotation>;

/** Gives the kind-specific members an id and equal creation and change times. */
export function createAnnotation(draft: AnnotationDraft, now: Date = new Date()): Annotation {
  const stamp = now.toISOString();
  return { ...draft, id: newAnnotationId(now.getTime()), createdAt: stamp, updatedAt: stamp } as Annotation;
}
