// The editor's add step: every annotation a tool or dialog makes is completed with its layer, file,
// page and armed preset metadata, then added as one undoable op.
import { BASE_LAYER, DEFAULT_FILE_ID, pageKey, type Annotation, type ReviewStatus } from './annotation';
import type { AnnotationStore } from './annotationStore';

export interface AddContext {
  activeLayer: { name: string; locked: boolean } | null;
  /** The current file's id; null when none is open. */
  fileId: string | null;
  pageIndex: number;
  preset: { reviewStatus?: ReviewStatus | null; subject?: string | null; countSubject?: string | null } | null;
}

const blank = (text: string | null | undefined): boolean => !text || text.trim() === '';

export function completeNewAnnotation(annotation: Annotation, context: AddContext): Annotation {
  const done: Annotation = { ...annotation };
  if (blank(done.layer)) {
    done.layer = context.activeLayer && !context.activeLayer.locked ? context.activeLayer.name : BASE_LAYER;
  }
  const currentFile = context.fileId ?? DEFAULT_FILE_ID;
  done.fileId = done.fileId ?? currentFile;
  done.sheetId = done.sheetId ?? pageKey(currentFile, context.pageIndex);
  done.pageIndex = context.pageIndex;
  const preset = context.preset;
  if (preset) {
    if (preset.reviewStatus && preset.reviewStatus !== 'none' && !done.reviewStatus) {
      done.reviewStatus = preset.reviewStatus;
    }
    if (!blank(preset.subject) && blank(done.subject)) done.subject = preset.subject;
    if (!blank(preset.countSubject) && blank(done.countSubject)) done.countSubject = preset.countSubject;
  }
  return done;
}

export function addAnnotation(store: AnnotationStore, annotation: Annotation, context: AddContext): Annotation {
  const done = completeNewAnnotation(annotation, context);
  store.apply({ op: 'add', annotation: done });
  return done;
}
