import { beforeAll, describe, expect, it } from 'vitest';
import type { Engine } from './engine';
import { loadEngineForNode } from './node';

let engine: Engine;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

describe('engine annotation rules (WebAssembly)', () => {
  it('classifies with codes, default subject, trimmed layer and source class', () => {
    expect(engine.classifyAnnotation({ type: 'measurement', geometryType: 'point', layer: '  ', source: 'user', payloadHasAuthorId: true })).toEqual({
      layer: '기본',
      displayKind: 'count',
      subject: '카운트',
      sourceClass: 'collab',
      sourceColor: '#22C55E',
    });
  });

  it('orders by zOrder, then createdAt, then id, treating bad values as 0', () => {
    const order = engine.annotationOrder([
      { id: 'b', zOrder: 0, createdAt: '2024-01-01T00:00:00Z' },
      { id: 'a', zOrder: 0, createdAt: '2024-01-01T00:00:00Z' },
      { id: 'top', zOrder: 2, createdAt: '' },
      { id: 'old', zOrder: Number.NaN, createdAt: 'not a date' },
    ]);
    expect([...order]).toEqual([3, 1, 0, 2]);
  });

  it('lists the seven review statuses in order with their colours', () => {
    const rows = engine.reviewStatuses();
    expect(rows.map((r) => r.value)).toEqual(['none', 'inReview', 'approved', 'rejected', 'completed', 'cancelled', 'reviseNeeded']);
    expect(rows[0]).toEqual({ value: 'none', color: null, fillAlpha: 0, themeVariable: null });
    expect(rows[4]).toMatchObject({ value: 'completed', color: '#2d6bff', fillAlpha: 0.1 });
    expect(engine.parseTimestamp('1970-01-01T00:00:01Z')).toBe(1000);
    expect(engine.parseTimestamp('yesterday')).toBeNull();
  });

  it('reads DXF bytes through the heap into flat blocks', () => {
    const text = '0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n3\n21\n4\n0\nENDSEC\n0\nEOF\n';
    const outcome = engine.readDxf(new TextEncoder().encode(text));
    expect(outcome.status).toBe('ok');
    if (outcome.status !== 'ok') return;
    const model = outcome.drawing.blocks[0]!;
    expect([...model.points]).toEqual([0, 0, 3, 4]);
    expect([...model.shapes]).toEqual([0, 0, 0, 0, 1, 0]);
    expect([...model.loops]).toEqual([0, 2]);
    expect(outcome.drawing.bounds).toEqual({ minX: -1, minY: -1, maxX: 4, maxY: 5 });
    expect(outcome.drawing).toMatchObject({ insunits: 0, mmPerUnit: 1, scaleDenominator: 1 });
    expect(engine.readDxf(new Uint8Array())).toEqual({ status: 'null' });
  });
});
