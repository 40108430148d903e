import { describe, expect, it, vi } from 'vitest';
import type { Annotation } from '../editor/annotations/annotation';
import { snapshotOf } from '../editor/annotations/snapshot';
import { rectMarkup } from '../test/annotations';
import { DELTA_BROADCAST_MS } from './collabTimings';
import { DeltaBroadcaster } from './deltaBroadcaster';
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

describe('the live delta broadcaster', () => {
  it('never shares a private markup: an edit of a retracted one is not sent, retracting sends a delete', () => {
    vi.useFakeTimers();
    try {
      const sent: [string[], string[]][] = [];
      const broadcaster = new DeltaBroadcaster(
        (upserts, deletes) => sent.push([upserts.map((a) => a.id), deletes]),
        () => true,
      );
      broadcaster.seed([rectMarkup('shared', { visibility: 'published' }), rectMarkup('draft', { visibility: 'private' })]);
      const step = (records: Annotation[]) => {
        broadcaster.changed(records);
        vi.advanceTimersByTime(DELTA_BROADCAST_MS);
      };
      step([
        rectMarkup('shared', { visibility: 'published' }),
        rectMarkup('draft', { visibility: 'private', label: 'edited', updatedAt: '2026-02-01T00:00:00Z' }),
      ]);
      step([rectMarkup('shared', { visibility: 'private', updatedAt: '2026-02-01T00:00:00Z' }), rectMarkup('new')]);
      expect(sent).toEqual([[['new'], ['shared']]]);
    } finally {
      vi.useRealTimers();
    }
  });
});
