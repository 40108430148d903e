import { describe, expect, it } from 'vitest';
import type { Annotation } from '../editor/annotations/annotation';
import { snapshotOf } from '../sync/markupRows';
import { rectMarkup } from '../test/annotations';
import { ownDelta } from './ownDelta';

const at = (id: string, updatedAt: string): Annotation => rectMarkup(id, { updatedAt });

describe('ownDelta', () => {
  const sent = snapshotOf([at('a', '2026-01-01T00:00:00Z'), at('b', '2026-01-01T00:00:00Z'), at('bad', 'not a time')]);

  it.each<[string, Annotation[], string[], string[]]>([
    ['nothing changed', [at('a', '2026-01-01T00:00:00Z'), at('b', '2026-01-01T00:00:00Z'), at('bad', 'not a time')], [], []],
    ['an edit, an addition and a removal', [at('a', '2026-01-01T00:00:01Z'), at('c', '2026-01-01T00:00:00Z'), at('bad', 'not a time')], ['a', 'c'], ['b']],
    // The same instant written differently is no change; an unreadable time counts as 0 on both sides.
    ['another spelling of the same instant', [at('a', '2026-01-01T09:00:00+09:00'), at('b', '2026-01-01T00:00:00.000Z'), at('bad', 'still not')], [], []],
  ])('%s', (_case, current, upserts, deletes) => {
    const delta = ownDelta(sent, current);
    expect(delta.upserts.map((a) => a.id)).toEqual(upserts);
    expect(delta.deletes).toEqual(deletes);
  });
});
