import { describe, expect, it } from 'vitest';
import { readCursor, readMarkupOps } from './liveMessages';

const NOW = '2026-01-02T03:04:05.000Z';
const rect = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  type: 'rect',
  pageIndex: 0,
  geometry: {
    type: 'rect',
    points: [
      { x: 1, y: 2 },
      { x: 3, y: 4 },
    ],
  },
  style: { strokeColor: '#f00' },
  createdAt: '2026-01-01T00:00:00Z',
  updatedAt: '2026-01-01T00:00:01Z',
  ...extra,
});

describe('reading a live delta', () => {
  it('keeps valid upserts as the sender’s published markups and drops the bad ones', () => {
    const ops = readMarkupOps(
      {
        userId: 'u-a',
        upserts: [
          rect('ok', { author: 'someone-else', visibility: 'private' }),
          rect('missing-y', { geometry: { type: 'rect', points: [{ x: 1 }] } }),
          rect('nan', { geometry: { type: 'rect', points: [{ x: Number.NaN, y: 1 }] } }),
          rect('infinite-page', { pageIndex: Number.POSITIVE_INFINITY }),
          rect('bad-kind', { type: '<script>' }),
          rect('bad-geometry-type', { geometry: { type: 'blob', points: [] } }),
          rect('', {}),
          'not a record',
        ],
        deletes: ['gone', 7, null, ''],
      },
      NOW,
    );
    expect(ops?.userId).toBe('u-a');
    expect(ops?.upserts.map((a) => a.id)).toEqual(['ok']);
    expect(ops?.upserts[0]).toMatchObject({ author: 'u-a', visibility: 'published', style: { strokeColor: '#f00' } });
    expect(ops?.deletes).toEqual(['gone']);
  });

  it.each([
    ['no sender', { upserts: [rect('a')], deletes: [] }],
    ['nothing valid', { userId: 'u', upserts: [rect('a', { pageIndex: 'one' })], deletes: [1] }],
    ['not an object', ['u']],
    ['oversized', { userId: 'u', upserts: [], deletes: Array.from({ length: 2001 }, (_, i) => `d${i}`) }],
  ])('ignores a message with %s', (_, payload) => {
    expect(readMarkupOps(payload, NOW)).toBeNull();
  });

  it('takes the receiving time for missing or invalid timestamps and an empty style for a non-object', () => {
    const [a] = readMarkupOps({ userId: 'u', upserts: [rect('a', { createdAt: 'yesterday', updatedAt: undefined, style: 'red' })] }, NOW)!.upserts;
    expect(a).toMatchObject({ createdAt: NOW, updatedAt: NOW, style: {} });
  });
});

describe('reading a cursor', () => {
  it.each([
    [
      { userId: 'u', x: 1.5, y: 2, pageIndex: 1 },
      { userId: 'u', x: 1.5, y: 2, pageIndex: 1 },
    ],
    [{ userId: 'u', x: '1', y: 2, pageIndex: 0 }, null],
    [{ x: 1, y: 2, pageIndex: 0 }, null],
    [{ userId: 'u', x: 1, y: Number.NaN, pageIndex: 0 }, null],
  ])('%j → %j', (payload, expected) => {
    expect(readCursor(payload)).toEqual(expected);
  });
});
