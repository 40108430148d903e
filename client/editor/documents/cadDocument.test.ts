import { beforeAll, describe, expect, it } from 'vitest';
import type { Engine } from '../../core/engine/engine';
import { loadEngineForNode } from '../../core/engine/node';
import { CadDocument } from './cadDocument';
import { detectFileKind } from './fileKind';

let engine: Engine;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

const encoder = new TextEncoder();
function dxf(body: string): Uint8Array {
  const pairs = body.split(/\s+/).filter(Boolean);
  return encoder.encode(['0', 'SECTION', '2', 'ENTITIES', ...pairs, '0', 'ENDSEC', '0', 'EOF'].join('\n'));
}

/** Records the path calls a document makes on its 2D context. */
function recordingSurface() {
  const calls: string[] = [];
  const ctx = new Proxy(
    {},
    {
      get:
        (_t, name: string) =>
        (...args: (number | boolean)[]) =>
          calls.push(`${name}(${args.map((a) => +Number(a).toFixed(3)).join(',')})`),
      set: () => true,
    },
  );
  return { calls, surface: { width: 0, height: 0, getContext: () => ctx } as unknown as HTMLCanvasElement };
}

describe('CadDocument (engine DXF reader)', () => {
  it.each([
    ['malformed text', '0\nSECTION\nnot-a-code\nX\n', "CadDocument: DXF parse failed — line 3: group code expected, found 'not-a-code'"],
    ['empty text', '', 'CadDocument: DXF parse returned null'],
  ])('%s fails with the reader’s message', (_name, text, message) => {
    expect(() => CadDocument.open(encoder.encode(text), engine)).toThrow(message);
  });

  it('an empty drawing is a 100 × 100 page', () => {
    expect(CadDocument.open(dxf(''), engine).getPageSize(0)).toEqual({ width: 100, height: 100 });
  });

  it('an arc from 0° to 90° is the upper-right quarter on the flipped raster', async () => {
    const doc = CadDocument.open(dxf('0 ARC 10 0 20 0 40 10 50 0 51 90 0 LINE 10 -10 20 -10 11 10 21 10'), engine);
    expect(doc.geometry.bounds).toEqual({ minX: -11, minY: -11, maxX: 11, maxY: 11 });
    const { calls, surface } = recordingSurface();
    await doc.renderPage(0, surface, { scale: 1 });
    expect(surface.width).toBe(22);
    // Centre (0,0) → (11, 22 − 11); from −0 to −π/2 anticlockwise on the canvas = through the upper right.
    expect(calls).toContain('arc(11,11,10,0,-1.571,1)');
    expect(calls).toContain('moveTo(1,21)');
  });

  it('closes a closed polyline and leaves an open one open', async () => {
    for (const [flag, closes] of [
      ['1', true],
      ['0', false],
    ] as const) {
      const doc = CadDocument.open(dxf(`0 LWPOLYLINE 70 ${flag} 10 0 20 0 10 10 20 0 10 10 20 10`), engine);
      const { calls, surface } = recordingSurface();
      await doc.renderPage(0, surface, { scale: 1 });
      expect(calls.includes('closePath()')).toBe(closes);
    }
  });
});

describe('file kind', () => {
  it.each([
    ['plan.DXF', '', 'dxf'],
    ['x.bin', 'image/vnd.dxf', 'dxf'],
    ['plan.png', 'image/png', 'image'],
    ['sheet.pdf', 'application/pdf', 'pdf'],
    ['unknown', '', 'pdf'],
  ])('%s (%s) opens as %s', (name, mime, kind) => {
    expect(detectFileKind(name, mime)).toBe(kind);
  });
});
