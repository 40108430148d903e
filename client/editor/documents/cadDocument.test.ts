import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Engine } from '../../core/engine/engine';
import { loadEngineForNode } from '../../core/engine/node';
import { dxfUtf8 } from './cadBytes';
import { CadDocument } from './cadDocument';
import { detectFileKind } from './fileKind';

let engine: Engine;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

const encoder = new TextEncoder();
function dxf(body: string, header = ''): Uint8Array {
  const pairs = body.split(/\s+/).filter(Boolean);
  const head = header ? ['0', 'SECTION', '2', 'HEADER', ...header.split(/\s+/).filter(Boolean), '0', 'ENDSEC'] : [];
  return encoder.encode([...head, '0', 'SECTION', '2', 'ENTITIES', ...pairs, '0', 'ENDSEC', '0', 'EOF'].join('\n'));
}

/** Page units per millimetre-drawing unit at 1:1. */
const PT_PER_MM = 1 / 0.3528;

/** Records the path and text calls a document makes on its 2D context. */
function recordingSurface() {
  const calls: string[] = [];
  const ctx = new Proxy(
    {},
    {
      get:
        (_t, name: string) =>
        (...args: (number | boolean | string)[]) =>
          calls.push(`${name}(${args.map((a) => (typeof a === 'number' ? +a.toFixed(3) : a)).join(',')})`),
      set: () => true,
    },
  );
  return { calls, surface: { width: 0, height: 0, getContext: () => ctx } as unknown as HTMLCanvasElement };
}

/** The points of the path calls, in order. */
function pathPoints(calls: readonly string[]): [number, number][] {
  return calls
    .filter((c) => /^(moveTo|lineTo)\(/.test(c))
    .map(
      (c) =>
        c
          .slice(c.indexOf('(') + 1, -1)
          .split(',')
          .map(Number) as [number, number],
    );
}

/** A drawing point on the page: the drawing's north is up. */
function pagePoint(doc: CadDocument, x: number, y: number) {
  const k = doc.geometry.pointsPerUnit;
  const { minX, maxY } = doc.geometry.bounds;
  return { x: (x - minX) * k, y: (maxY - y) * k };
}

describe('CadDocument (engine DXF reader)', () => {
  it.each([
    ['malformed text', '0\nSECTION\nnot-a-code\nX\n', "CadDocument: DXF parse failed — line 3: group code expected, found 'not-a-code'"],
    ['empty text', '', 'CadDocument: DXF parse returned null'],
  ])('%s fails with the reader’s message', (_name, text, message) => {
    expect(() => CadDocument.open(encoder.encode(text), engine)).toThrow(message);
  });

  it('an empty drawing is a 100 × 100 millimetre page at 1:1', () => {
    const size = CadDocument.open(dxf(''), engine).getPageSize(0);
    expect(size.width).toBeCloseTo(100 * PT_PER_MM, 6);
    expect(size.height).toBeCloseTo(100 * PT_PER_MM, 6);
  });

  it('an arc from 0° to 90° is drawn as the upper-right quarter of the page', async () => {
    const doc = CadDocument.open(dxf('0 ARC 10 0 20 0 40 10 50 0 51 90 0 LINE 10 -10 20 -10 11 10 21 10'), engine);
    expect(doc.geometry.bounds).toEqual({ minX: -11, minY: -11, maxX: 11, maxY: 11 });
    const { calls, surface } = recordingSurface();
    await doc.renderPage(0, surface, { scale: 1 / PT_PER_MM });
    expect(surface.width).toBe(22);
    // The arc stays a true curve, drawn in drawing units under the flipped page matrix: centre
    // (0,0) → (11, 11), y up; counter-clockwise from 0 to π/2.
    const at = calls.indexOf('setTransform(1,0,0,-1,11,11)');
    expect(calls.slice(at, at + 3)).toEqual(['setTransform(1,0,0,-1,11,11)', 'moveTo(10,0)', 'arc(0,0,10,0,1.571,false)']);
    expect(pathPoints(calls).slice(-2)).toEqual([
      [1, 21],
      [21, 1],
    ]);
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

  it('draws MTEXT with its Korean lines and reads CP949 text through $DWGCODEPAGE', async () => {
    const utf8 = CadDocument.open(dxf('0 MTEXT 10 0 20 0 40 100 71 1 1 {\\fGulim|b0;거실}\\P침실'), engine);
    const { calls, surface } = recordingSurface();
    await utf8.renderPage(0, surface, { scale: 0.01 });
    expect(calls.filter((c) => c.startsWith('fillText('))).toEqual(['fillText(거실,0,0)', 'fillText(침실,0,0)']);

    const head = encoder.encode('0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\nANSI_949\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n5\n1\n');
    const tail = encoder.encode('\n0\nENDSEC\n0\nEOF\n');
    const cp949 = new Uint8Array([...head, 0xb0, 0xc5, 0xbd, 0xc7, ...encoder.encode(' 1:100'), ...tail]);
    expect(new TextDecoder().decode(dxfUtf8(cp949))).toContain('거실 1:100');
    const doc = CadDocument.open(cp949, engine);
    expect(doc.geometry.blocks[0]!.texts[0]!.text).toBe('거실 1:100');
  });

  it('lays a millimetre plan on paper at its plot scale and knows its scale', () => {
    // A 48 m × 30 m plan in millimetres plots at 1:50.
    const doc = CadDocument.open(dxf('0 LWPOLYLINE 70 1 10 0 20 0 10 48000 20 0 10 48000 20 30000 10 0 20 30000', '9 $INSUNITS 70 4'), engine);
    const width = 48000 * 1.1; // 5 % margin each side
    expect(doc.getPageSize(0).width).toBeCloseTo((width / 50) * PT_PER_MM, 3);
    const scale = doc.knownScale();
    expect(scale.denominator).toBe(50);
    expect(scale.pdfPointsPerMm).toBeCloseTo(PT_PER_MM / 50, 9);
    // 48,000 mm between two corners on the page is 48,000 mm at that scale.
    const corner0 = doc.snapPoint(pagePoint(doc, 0, 0), 5);
    const corner1 = doc.snapPoint(pagePoint(doc, 48000, 0), 5);
    expect(corner0?.kind).toBe('corner');
    expect(Math.hypot(corner1!.x - corner0!.x, corner1!.y - corner0!.y) / scale.pdfPointsPerMm).toBeCloseTo(48000, 3);
  });

  it('snaps to the corners of blocks placed by inserts', () => {
    const text = [
      '0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nCOL\n10\n0\n20\n0\n0\nLWPOLYLINE\n70\n1\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n10\n0\n20\n1\n0\nENDBLK\n0\nENDSEC\n',
      '0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nCOL\n10\n10\n20\n10\n41\n2\n42\n2\n0\nLINE\n10\n0\n20\n0\n11\n20\n21\n20\n0\nENDSEC\n0\nEOF\n',
    ].join('');
    const doc = CadDocument.open(encoder.encode(text), engine);
    const k = doc.geometry.pointsPerUnit;
    // The column's far corner (12, 12) in drawing units.
    const page = pagePoint(doc, 12, 12);
    const hit = doc.snapPoint({ x: page.x + 0.2 * k, y: page.y + 0.1 * k }, 0.5 * k);
    expect(hit?.x).toBeCloseTo(page.x, 6);
    expect(hit?.y).toBeCloseTo(page.y, 6);
  });
});

describe('the millimetre plan sample', () => {
  it('holds its blocks once and shows its Korean texts, the hidden layer left out', () => {
    const bytes = readFileSync(new URL('../../../assets/samples/millimetre-plan.dxf', import.meta.url));
    const doc = CadDocument.open(new Uint8Array(bytes), engine);
    const { blocks } = doc.geometry;
    const names = (b: (typeof blocks)[number]) => b.texts.map((t) => t.text);
    const allTexts = blocks.flatMap(names);
    expect(allTexts).toEqual(expect.arrayContaining(['거실', '(6.0 × 14.6 m)', '침실 1', '베리드래프트 1층 평면도', 'S=1:100', '24000']));
    expect(allTexts).not.toContain('숨은 메모');
    expect(doc.knownScale().denominator).toBe(50);
    // 15 columns from one block, eight chairs from one chair block.
    expect(blocks.length).toBe(8);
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
