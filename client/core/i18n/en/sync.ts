// English texts of markup saving and review.
import type { syncTexts as ko } from '../ko/sync';

export const syncTexts: Record<keyof typeof ko, string> = {
  'sync.saveFailed': 'Save failed · Retry',
  'sync.saveFailedHint': 'Auto-save failed. Click to retry.',
  'sync.saving': 'Saving…',
  'sync.saved': 'Saved',
  'sync.savedHint': 'Saved · PDF standard annotations',
  'sync.annotations': 'Annotations',
  'sync.annotationCount': '{n} annotations',
  'sync.annotationCountOne': '{n} annotation',
  'sync.annotationsLoading': 'Loading…',
  'sync.annotationsFailed': 'Failed to load markups',
  'sync.annotationsEmpty': 'No annotations in this project',
  'sync.refresh': 'Refresh',
  'sync.unknownSheet': 'Unknown sheet',
  'sync.groupCount': '{n}',
  'sync.page': 'P{n}',
  'sync.published': 'Published',
  'sync.viewOnDrawing': 'View on drawing',
  'sync.me': 'Me',
};
