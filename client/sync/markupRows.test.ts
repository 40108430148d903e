import { describe, expect, it } from 'vitest';
import type { Annotation } from '../editor/annotations/annotation';
import { hasChanged, snapshotOf } from '../editor/annotations/snapshot';
import { annotationToRow, ownMarkupsOfFile, readMarkupRows, rowToAnnotation, type MarkupRow } from './markupRows';

function record(over: Partial<Annotation> = {}): Annotation {
  return {
    id: 'a1',
    type: 'rect',
    source: 'user',
    status: 'active',
    pageIndex: 2,
    fileId: 'f0',
    sheetId: 'f0:2',
    geometry: {
      type: 'rect',
      points: [
        { x: 1, y: 2 },
        { x: 3, y: 4 },
      ],
    },
    style: { strokeColor: '#ff0000' },
    createdAt: '2026-01-02T03:04:05.000Z',
    updatedAt: '2026-01-02T03:04:06.000Z',
    ...over,
  };
}

function row(over: Partial<MarkupRow> = {}): MarkupRow {
  return {
    id: 'r1',
    sheet_id: 's1',
    project_id: 'p1',
    ann_id: 'a1',
    kind: 'rect',
    payload: { type: 'rect', geometry: { type: 'rect', points: [] }, style: {}, layer: '치수' },
    page_index: 1,
    layer: null,
    review_status: 'approved',
    author: 'u1',
    visibility: 'published',
    created_at: '2026-01-01T00:00:00.000Z',
    updated_at: '2026-01-01T00:00:01.000Z',
    ...over,
  };
}

describe('row writer', () => {
  it('keeps the record in the payload without server-managed keys, defaults layer and review', () => {
    const out = annotationToRow(record({ author: 'u9', visibility: 'published', published_by: 'u9', published_at: 'x' }), 's1', 'p1');
    expect(out).toMatchObject({ sheet_id: 's1', project_id: 'p1', ann_id: 'a1', kind: 'rect', page_index: 2, layer: '기본', review_status: 'none' });
    for (const key of ['author', 'visibility', 'published_by', 'published_at']) expect(out.payload).not.toHaveProperty(key);
    expect(out.payload.fileId).toBe('f0');
    expect(out.payload.style).toEqual({ strokeColor: '#ff0000' });
    expect(out).not.toHaveProperty('author');
    expect(out).not.toHaveProperty('visibility');
  });

  it('writes time values as ISO text and keeps text as is', () => {
    const out = annotationToRow(record({ createdAt: Date.UTC(2026, 0, 1) as unknown as string }), 's1', 'p1');
    expect(out.payload.createdAt).toBe('2026-01-01T00:00:00.000Z');
    expect(out.payload.updatedAt).toBe('2026-01-02T03:04:06.000Z');
  });

  it('round-trips through the reader with the row columns winning', () => {
    const written = annotationToRow(record({ layer: '설비', reviewStatus: 'rejected' }), 's1', 'p1');
    const back = rowToAnnotation({
      ...written,
      id: 'r',
      author: 'u1',
      visibility: 'private',
      created_at: written.payload.createdAt,
      updated_at: written.payload.updatedAt,
    });
    expect(back).toMatchObject({ id: 'a1', type: 'rect', pageIndex: 2, layer: '설비', reviewStatus: 'rejected', author: 'u1', visibility: 'private' });
    expect(back.fileId).toBeUndefined();
    expect(back.sheetId).toBeUndefined();
  });
});

describe('row reader', () => {
  it.each([
    ['unknown review status reads as none', row({ review_status: 'bogus' }), { reviewStatus: 'none' }],
    ['payload without type takes kind', row({ payload: { style: {} }, kind: 'cloud' }), { type: 'cloud' }],
    ['missing page_index lands on page 0', row({ page_index: null }), { pageIndex: 0 }],
    ['null layer keeps the payload layer', row({ layer: null }), { layer: '치수' }],
    ['a layer column replaces the payload layer', row({ layer: '전기' }), { layer: '전기' }],
    ['anything but published is private', row({ visibility: 'weird' }), { visibility: 'private' }],
    [
      'the row author wins over the payload',
      row({ payload: { author: 'forged', visibility: 'published' }, author: null, visibility: null }),
      { author: null, visibility: 'private' },
    ],
    ['ann_id wins over a payload id', row({ payload: { id: 'other' } }), { id: 'a1' }],
    ['server times become the record times', row(), { createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:01.000Z' }],
  ])('%s', (_name, input, expected) => {
    expect(rowToAnnotation(input)).toMatchObject(expected);
  });

  it('takes one reading time for unparsable times and tolerates a missing payload', () => {
    const read = rowToAnnotation(row({ payload: null, created_at: 'garbage', updated_at: undefined }));
    expect(read.type).toBe('rect');
    expect(Date.parse(read.createdAt)).not.toBeNaN();
    expect(read.updatedAt).toBe(read.createdAt);
  });
});

describe('reading rows for the canvas', () => {
  it('skips a row without a drawable geometry and gives a missing style none', () => {
    const points = [{ x: 1, y: 2 }];
    const rows = [
      row({ ann_id: 'good', payload: { type: 'rect', geometry: { type: 'rect', points }, style: { strokeColor: '#123456' } } }),
      row({ ann_id: 'no-style', payload: { type: 'text', geometry: { type: 'point', points } } }),
      row({ ann_id: 'no-geometry', payload: { type: 'rect', style: {} } }),
      row({ ann_id: 'bad-point', payload: { type: 'line', geometry: { type: 'line', points: [{ x: 1, y: 'NaN' }] } } }),
      row({ ann_id: 'odd-type', payload: { type: 'rect', geometry: { type: 'blob', points } } }),
      row({ ann_id: 'no-payload', payload: null }),
    ];
    const { records, skipped } = readMarkupRows(rows);
    expect(records.map((a) => [a.id, a.style])).toEqual([
      ['good', { strokeColor: '#123456' }],
      ['no-style', {}],
    ]);
    expect(skipped.map((r) => r.ann_id)).toEqual(['no-geometry', 'bad-point', 'odd-type', 'no-payload']);
  });
});

describe('snapshots and the change test', () => {
  const a = record({ id: 'a', updatedAt: '2026-01-01T00:00:00.000Z' });
  const b = record({ id: 'b', updatedAt: '2026-01-01T00:00:05.000Z' });
  const saved = snapshotOf([a, b]);

  it.each([
    ['same list', [a, b], false],
    ['same list, other order', [b, a], false],
    ['a markup added', [a, b, record({ id: 'c' })], true],
    ['a markup removed', [a], true],
    ['a markup edited', [a, { ...b, updatedAt: '2026-01-01T00:00:06.000Z' }], true],
    ['same size, other id', [a, { ...b, id: 'z' }], true],
  ])('%s → %s', (_name, list, changed) => {
    expect(hasChanged(list, saved)).toBe(changed);
  });

  it('counts an unparsable time as 0 and a time value as is', () => {
    const snap = snapshotOf([
      { id: 'x', updatedAt: 'nope' },
      { id: 'y', updatedAt: 42 as unknown as string },
    ]);
    expect([...snap]).toEqual([
      ['x', 0],
      ['y', 42],
    ]);
  });
});

describe('own markups of a file', () => {
  it('keeps unauthored and own markups of the active file only', () => {
    const list = [
      record({ id: 'mine', author: 'me' }),
      record({ id: 'new', author: null }),
      record({ id: 'theirs', author: 'them' }),
      record({ id: 'nofile', fileId: undefined }),
      record({ id: 'other-file', fileId: 'f1' }),
    ];
    expect(ownMarkupsOfFile(list, 'me', 'f0').map((a) => a.id)).toEqual(['mine', 'new', 'nofile']);
    expect(ownMarkupsOfFile(list, 'me', undefined).map((a) => a.id)).toEqual(['mine', 'new', 'nofile']);
  });
});
