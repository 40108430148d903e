import { readFileSync } from 'node:fs';
import { createCanvas } from '@napi-rs/canvas';
import { degrees, PDFDocument, PDFName, PDFString, pushGraphicsState, concatTransformationMatrix } from 'pdf-lib';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { loadEngineForNode } from '../core/engine/node';
import type { Annotation } from '../editor/annotations/annotation';
import { box, markup } from '../editor/kernels/testAnnotations';
import type { ReviewLook } from '../editor/kernels/markupColours';
import { renderPage } from '../test/pdfiumRaster';
import { bytesToBase64 } from '../core/platform/base64';
import { wrapImageAsPdf } from './imageWrap';
import { withoutMarkupDrawings } from '../editor/documents/markupStreams';
import { mergeDocuments } from './mergeDocuments';
import { firstPageInfo, pageInfos } from './pageGeometry';
import { deserialize, deserializeStrict, PDFSerializer } from './pdfSerializer';

const koreanFontBytes = readFileSync('/usr/share/fonts/truetype/nanum/NanumGothic.ttf');
const samplePdf = readFileSync(new URL('../../assets/samples/architectural-plan.pdf', import.meta.url));

// Whole CJK fonts are embedded and compressed, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 60_000 });

let reviewLooks: ReadonlyMap<string, ReviewLook>;
beforeAll(async () => {
  const engine = await loadEngineForNode();
  reviewLooks = new Map(engine.reviewStatuses().map((row) => [row.value, row]));
});

/** A writer whose CJK fonts cannot be reached: Korean labels are skipped quickly. */
const withoutFonts = () => writer({ koreanFontBytes: undefined, fontUrl: 'http://127.0.0.1:9/none.ttf', monoFontUrl: 'http://127.0.0.1:9/none.ttf' });

const writer = (extra: Partial<ConstructorParameters<typeof PDFSerializer>[0]> = {}) => new PDFSerializer({ reviewLooks, koreanFontBytes, ...extra });

async function blankPdf(setup: (doc: PDFDocument) => void = (doc) => void doc.addPage([600, 800])): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  setup(doc);
  return doc.save({ addDefaultPage: false });
}

const RED = { fillColor: '#ff0000', fillOpacity: 1, strokeWidth: 0 };
const isRed = ([r, g, b]: number[]) => r! > 200 && g! < 60 && b! < 60;
const isWhite = ([r, g, b]: number[]) => r! > 245 && g! > 245 && b! > 245;

describe('embedded annotation list', () => {
  it('comes back exactly as written, drawn or not, with Korean text and payloads', async () => {
    const list: Annotation[] = [
      markup('rect', 'rect', box(10, 10, 50, 30), { id: 'a', label: '벽체 A', payload: { note: { deep: [1, 2] } } }),
      markup('measurement', 'polygon', box(100, 100, 80, 60), { id: 'b', status: 'rejected', label: '4.800 ㎡', zOrder: 3 }),
      markup('text', 'point', [{ x: 20, y: 300 }], { id: 'c', label: 'note', style: { fontFamily: 'mono' } }),
    ];
    const saved = await withoutFonts().serialize(await blankPdf(), list);
    expect(await deserializeStrict(saved)).toEqual({ annotations: list, hadData: true });
    expect((await deserialize(saved)).annotations).toEqual(list);
  });

  it('keeps a list of thousands of markups readable', async () => {
    const many = Array.from({ length: 1500 }, (_, i) =>
      markup('rect', 'rect', box(i % 500, i % 700, 5, 5), { id: `m${i}`, label: `R${i}`, status: 'pending' }),
    );
    const saved = await withoutFonts().serialize(await blankPdf(), many);
    expect((await deserializeStrict(saved)).annotations).toEqual(many);
  });

  it('replaces an earlier list instead of adding a second one', async () => {
    const first = await writer().serialize(await blankPdf(), [markup('rect', 'rect', box(0, 0, 10, 10), { id: 'old' })]);
    const second = await writer().serialize(first, [markup('rect', 'rect', box(0, 0, 10, 10), { id: 'new' })]);
    expect((await deserializeStrict(second)).annotations.map((a) => a.id)).toEqual(['new']);
  });

  it('reports no data for a plain PDF, and only the strict reader fails on a broken file', async () => {
    expect(await deserializeStrict(await blankPdf())).toEqual({ annotations: [], hadData: false });
    const garbage = new TextEncoder().encode('not a pdf at all');
    expect((await deserialize(garbage)).annotations).toEqual([]);
    await expect(deserializeStrict(garbage)).rejects.toThrow();
  });

  it('published copies carry no authoring or publication fields at either level', async () => {
    const a = markup('rect', 'rect', box(0, 0, 10, 10), {
      id: 'p',
      author: 'u1',
      visibility: 'published',
      serverId: 's',
      markupId: 'm',
      publishedAt: 'x',
      published_by: 'u1',
      payload: { kind: 'material', author: 'u1', publishedBy: 'u1', published_at: 'x', materialName: '철근' },
    });
    const saved = await writer().serializePublished(await blankPdf(), [a]);
    const [back] = (await deserializeStrict(saved)).annotations;
    for (const key of ['author', 'visibility', 'serverId', 'markupId', 'publishedAt', 'published_by']) expect(back).not.toHaveProperty(key);
    expect(back!.payload).toEqual({ kind: 'material', materialName: '철근' });
  });
});

describe('checking embedded records', () => {
  async function withRawData(json: string): Promise<Uint8Array> {
    return blankPdf((doc) => {
      doc.addPage([100, 100]);
      doc.catalog.set(PDFName.of('VeridraftData'), PDFString.of(bytesToBase64(new TextEncoder().encode(json))));
    });
  }
  const good = (id: string, points = '[{"x":1,"y":2},{"x":3,"y":4}]') =>
    `{"id":"${id}","type":"rect","source":"user","status":"active","pageIndex":0,"geometry":{"type":"rect","points":${points}},"style":{},"createdAt":"2026-01-01T00:00:00.000Z","updatedAt":"2026-01-01T00:00:00.000Z"}`;

  it.each([
    ['a repeated id', `[${good('a')},${good('a')}]`, /#2 \(a\): id is repeated/, ['keep', 'a']],
    ['a coordinate that overflows to infinity', `[${good('a', '[{"x":1e999,"y":2}]')}]`, /not a finite number/, ['keep']],
    ['a coordinate that is text', `[${good('a', '[{"x":"1","y":2}]')}]`, /not a finite number/, ['keep']],
    ['a record without id', `[${good('')}]`, /id is missing/, ['keep']],
    ['a negative page', `[${good('a').replace('"pageIndex":0', '"pageIndex":-1')}]`, /pageIndex/, ['keep']],
  ])('refuses %s in the strict reader; the lenient one keeps the good records', async (_name, json, message, kept) => {
    const bytes = await withRawData(json.replace(/^\[/, `[${good('keep')},`));
    await expect(deserializeStrict(bytes)).rejects.toThrow(message);
    expect((await deserialize(bytes)).annotations.map((a) => a.id)).toEqual(kept);
  });

  it('refuses text that is not Base64 JSON, and reads a non-array as an empty list', async () => {
    const bad = await blankPdf((doc) => {
      doc.addPage([100, 100]);
      doc.catalog.set(PDFName.of('VeridraftData'), PDFString.of('%%% not base64'));
    });
    await expect(deserializeStrict(bad)).rejects.toThrow(/Base64/);
    expect(await deserializeStrict(await withRawData('{"a":1}'))).toEqual({ annotations: [], hadData: true });
  });
});

describe('placement on the page as viewers show it', () => {
  // A 100 × 50 red box at (50, 60) of the shown page; probed inside and at a point it must not cover.
  const target = markup('rect', 'rect', box(50, 60, 100, 50), { style: RED });
  const cases: [string, (doc: PDFDocument) => void][] = [
    ['a plain page', (doc) => void doc.addPage([600, 800])],
    ['a media box starting at (100, 200)', (doc) => doc.addPage([600, 800]).setMediaBox(100, 200, 600, 800)],
    ['a crop box inside the media box', (doc) => doc.addPage([600, 800]).setCropBox(40, 30, 500, 700)],
    ['rotation 90', (doc) => doc.addPage([600, 800]).setRotation(degrees(90))],
    ['rotation 180', (doc) => doc.addPage([600, 800]).setRotation(degrees(180))],
    [
      'rotation 270 with an offset crop box',
      (doc) => {
        const page = doc.addPage([600, 800]);
        page.setCropBox(40, 30, 500, 700);
        page.setRotation(degrees(270));
      },
    ],
    [
      'content that leaves a scaled matrix behind',
      (doc) => {
        const page = doc.addPage([600, 800]);
        page.pushOperators(pushGraphicsState(), concatTransformationMatrix(0.5, 0, 0, 0.5, 0, 0));
      },
    ],
  ];

  it.each(cases)('%s', async (_name, setup) => {
    const saved = await writer().serialize(await blankPdf(setup), [target]);
    const raster = await renderPage(saved, 0);
    expect(isRed(raster.pixel(100, 85))).toBe(true);
    expect(isRed(raster.pixel(55, 65))).toBe(true);
    expect(isWhite(raster.pixel(160, 85))).toBe(true);
    expect(isWhite(raster.pixel(100, 120))).toBe(true);
  });
});

describe('what is drawn', () => {
  it('saving a saved file again draws the markups once, where they are now', async () => {
    const first = await writer().serialize(await blankPdf(), [markup('rect', 'rect', box(50, 50, 60, 60), { id: 'r', style: RED })]);
    const moved = markup('rect', 'rect', box(300, 300, 60, 60), { id: 'r', style: RED });
    const raster = await renderPage(await writer().serialize(first, [moved]), 0);
    expect(isWhite(raster.pixel(80, 80))).toBe(true);
    expect(isRed(raster.pixel(330, 330))).toBe(true);
  });

  it('gives the editor the pages without the drawn markups, so reopening does not show them twice', async () => {
    const plain = await blankPdf();
    expect(await withoutMarkupDrawings(plain)).toBeNull();
    const marked = await writer().serialize(plain, [markup('rect', 'rect', box(50, 50, 60, 60), { id: 'r', style: RED })]);
    expect(isRed((await renderPage(marked, 0)).pixel(80, 80))).toBe(true);
    const shown = await withoutMarkupDrawings(marked);
    expect(isWhite((await renderPage(shown!, 0)).pixel(80, 80))).toBe(true);
    expect((await deserializeStrict(shown!)).annotations.map((a) => a.id)).toEqual(['r']);
  });

  it('draws count markers, material pins and area labels; leaves rejected ones out', async () => {
    const list = [
      markup('measurement', 'point', [{ x: 100, y: 100 }], {
        label: '기둥 1',
        style: { strokeColor: '#DC2626', fillColor: '#DC2626' },
        payload: { measurement: { type: 'count', count: 1 }, countOrdinal: 1 },
      }),
      markup('material-pin', 'point', [{ x: 300, y: 100 }], { payload: { kind: 'material', materialName: 'Rebar D13' } }),
      markup('measurement', 'polygon', box(100, 300, 200, 100), {
        label: '12.000 m2',
        style: { strokeColor: '#0000ff', fillColor: 'rgba(0,0,255,0.05)' },
      }),
      markup('rect', 'rect', box(400, 400, 100, 100), { status: 'rejected', style: RED }),
    ];
    const raster = await renderPage(await writer().serialize(await blankPdf(), list), 0);
    expect(isRed(raster.pixel(105, 103))).toBe(true);
    const pin = raster.pixel(300 - 5, 100 + 3);
    expect(pin[1]! > pin[0]! + 60).toBe(true);
    // The pill sits at the polygon's centre in the stroke colour.
    const pill = raster.pixel(200 - 20, 350);
    expect(pill[2]! > 200 && pill[0]! < 60).toBe(true);
    expect(isWhite(raster.pixel(450, 450))).toBe(true);
  });

  it('draws a Korean label with the Hangul font, and without that font still draws the line', async () => {
    const line = markup(
      'dimension',
      'line',
      [
        { x: 50, y: 200 },
        { x: 400, y: 200 },
      ],
      {
        label: '한글 치수 라벨',
        style: { strokeColor: '#000000', strokeWidth: 2, fontSize: 20 },
      },
    );
    const blank = await blankPdf();
    const marked = await writer().serialize(blank, [line]);
    // Only the label's glyphs are embedded, not the megabytes of the whole Hangul font.
    expect(marked.length - blank.length).toBeLessThan(400_000);
    const withFont = await renderPage(marked, 0);
    const saved = await withoutFonts().serialize(await blankPdf(), [line]);
    const withoutFont = await renderPage(saved, 0);
    const darkInLabel = (r: Awaited<ReturnType<typeof renderPage>>) => {
      let dark = 0;
      for (let x = 54; x < 200; x++) for (let y = 176; y < 194; y++) if (r.pixel(x, y)[0]! < 128) dark++;
      return dark;
    };
    expect(darkInLabel(withFont)).toBeGreaterThan(50);
    expect(darkInLabel(withoutFont)).toBe(0);
    expect(withoutFont.pixel(300, 200)[0]).toBeLessThan(100);
    expect((await deserializeStrict(saved)).annotations).toHaveLength(1);
  });

  it('survives degenerate shapes and every kind on the sample drawing', async () => {
    const kinds = [
      markup(
        'arrow',
        'line',
        [
          { x: 10, y: 10 },
          { x: 10, y: 10 },
        ],
        { style: { arrowhead: true } },
      ),
      markup('cloud', 'polygon', box(100, 100, 100, 40), { style: { strokeColor: '#0e9f6e', fillColor: 'rgba(0,0,0,0)' } }),
      markup(
        'callout',
        'polygon',
        [
          { x: 20, y: 400 },
          { x: 100, y: 350 },
          { x: 240, y: 398 },
        ],
        { label: 'A callout text long enough to wrap' },
      ),
      markup('oval', 'ellipse', box(300, 300, 80, 40)),
      markup('highlight', 'rect', box(300, 500, 80, 20), { style: { fillColor: 'rgba(245,158,11,0.30)', strokeWidth: 0 } }),
      markup(
        'polyline',
        'line',
        [
          { x: 0, y: 0 },
          { x: 50, y: 80 },
          { x: 90, y: 20 },
        ],
        { style: { dashPattern: [4, 2] } },
      ),
      markup('rect', 'rect', box(500, 500, 60, 60), {
        payload: { kind: 'ks-symbol', svgBody: '<line x1="0" y1="0" x2="100" y2="100"/><path d="M10 10 A80 80 0 0 1 90 90"/>' },
      }),
      markup('text', 'point', [{ x: 600, y: 100 }], { label: 'line one\nline two' }),
      markup('rect', 'rect', box(1, 1, 2, 2), { pageIndex: 99 }),
    ];
    const saved = await writer().serialize(new Uint8Array(samplePdf), kinds);
    expect((await deserializeStrict(saved)).annotations).toHaveLength(kinds.length);
    expect((await pageInfos(saved)).length).toBe(3);
  });
});

describe('page information, image wrapping and merging', () => {
  it('normalises rotations and refuses a document without pages', async () => {
    const pdf = await blankPdf((doc) => {
      doc.addPage([600, 800]).setRotation(degrees(-90));
      doc.addPage([300, 200]).setRotation(degrees(450));
      doc.addPage([300, 200]).setRotation(degrees(180));
    });
    expect(await pageInfos(pdf)).toEqual([
      { width: 600, height: 800, rotation: 270 },
      { width: 300, height: 200, rotation: 90 },
      { width: 300, height: 200, rotation: 180 },
    ]);
    await expect(firstPageInfo(await blankPdf(() => {}))).rejects.toThrow('PDF has no pages');
  });

  it('wraps a PNG into a page of its pixel size', async () => {
    const png = createCanvas(1200, 800).toBuffer('image/png');
    expect(await pageInfos(await wrapImageAsPdf(png, 'image/png'))).toEqual([{ width: 1200, height: 800, rotation: 0 }]);
  });

  it('merges pages in order and names the item it could not read', async () => {
    const threePages = await blankPdf((doc) => {
      for (const width of [100, 200, 300]) doc.addPage([width, 100]);
    });
    const jpeg = createCanvas(40, 30).toBuffer('image/jpeg');
    const result = await mergeDocuments([
      { bytes: threePages, mime: 'application/pdf' },
      { bytes: new TextEncoder().encode('broken'), mime: 'application/pdf' },
      { bytes: jpeg, mime: 'image/jpeg' },
    ]);
    expect((await pageInfos(result.pdfBytes)).map((p) => p.width)).toEqual([100, 200, 300, 40]);
    expect(result.skipped.map((s) => s.index)).toEqual([1]);
    await expect(mergeDocuments([{ bytes: new Uint8Array(3), mime: 'application/pdf' }])).rejects.toThrow(/No document could be read/);
  });
});
