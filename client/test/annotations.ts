// A user's active rectangle markup on page 0 of file f0, for tests; fields override the defaults.
import type { Annotation } from '../editor/annotations/annotation';

const AT = '2026-01-01T00:00:00.000Z';

export function rectMarkup(id: string, fields: Partial<Annotation> = {}): Annotation {
  return {
    id,
    type: 'rect',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    fileId: 'f0',
    geometry: { type: 'rect', points: [] },
    style: {},
    createdAt: AT,
    updatedAt: AT,
    ...fields,
  };
}
