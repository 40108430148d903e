import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { NOT_INITIALISED, PDFiumEngine, createPDFEngine } from './pdfiumEngine';

const require = createRequire(import.meta.url);
const wasmBinary = readFileSync(require.resolve('@embedpdf/pdfium/pdfium.wasm'));
const samplePdf = readFileSync(new URL('../../../assets/samples/architectural-plan.pdf', import.meta.url));

let engine: PDFiumEngine;
beforeAll(async () => {
  engine = await createPDFEngine({ wasmBinary });
});
afterAll(() => engine.dispose());

describe('PDFium engine', () => {
  it('refuses to open before init, and init needs a local wasm source', async () => {
    await expect(new PDFiumEngine().loadDocument(samplePdf)).rejects.toThrow(NOT_INITIALISED);
    expect(NOT_INITIALISED).toBe('PDFiumEngine not initialized — call init() first');
    await expect(new PDFiumEngine().init({})).rejects.toThrow(/local WASM source/);
  });

  it('reads page count, sizes in points and page text of the sample', async () => {
    const doc = await engine.loadDocument(samplePdf);
    expect(doc.pageCount).toBe(3);
    expect(doc.getPageSize(0)).toEqual({ width: 2384, height: 1684 });
    expect(doc.getPageSize(2)).toEqual({ width: 1191, height: 842 });
    expect(await doc.getText(0)).toContain('축척 1:100');
    expect(() => doc.getPageSize(3)).toThrow('페이지 4이(가) 없습니다 (전체 3쪽)');
    doc.close();
    doc.close();
    expect(() => doc.getPageSize(0)).toThrow('닫힌 문서입니다');
  });

  it('reports a file that is not a PDF with the engine’s reason', async () => {
    await expect(engine.loadDocument(new TextEncoder().encode('not a pdf'))).rejects.toThrow('PDF 형식이 아니거나 손상된 파일입니다 (PDFium 오류 3)');
  });
});
