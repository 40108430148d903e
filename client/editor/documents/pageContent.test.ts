// The sample A1 plan read by PDFium (text runs, line segments) and analysed by the engine: the
// title-block scale is found and the six rooms come back with their drawn areas within 1%.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { loadEngineForNode } from '../../core/engine/node';
import type { AnalysisEngine } from '../../core/engine/analysis';
import { createPDFEngine, type PDFiumEngine } from './pdfiumEngine';

const require = createRequire(import.meta.url);
const wasmBinary = readFileSync(require.resolve('@embedpdf/pdfium/pdfium.wasm'));
const samplePdf = readFileSync(new URL('../../../assets/samples/architectural-plan.pdf', import.meta.url));

// Rooms of the sample plan and their wall centre-line areas (make_samples.mjs).
const ROOMS: Array<[string, number]> = [
  ['거실', 108],
  ['주방·식당', 132],
  ['침실 1', 144],
  ['침실 2', 144],
  ['욕실', 96],
  ['현관', 96],
];

let pdf: PDFiumEngine;
let analysis: AnalysisEngine;
beforeAll(async () => {
  pdf = await createPDFEngine({ wasmBinary });
  analysis = (await loadEngineForNode()).analysis;
});
afterAll(() => pdf.dispose());

describe('page content of the sample plan', () => {
  it('gives the analyser the title-block scale and the rooms at their drawn size', async () => {
    const doc = await pdf.loadDocument(samplePdf);
    const content = doc.getPageContent!(0);
    expect(content.textRuns.map((run) => run.text.trim())).toEqual(expect.arrayContaining(['축척', '1:100', '거실']));
    expect(content.segments.length % 4).toBe(0);
    const { width, height } = doc.getPageSize(0);
    const result = analysis.analyseDrawing({ width, height, ...content });
    expect(result.scaleKey).toBe('1:100');
    expect(result.scaleConfidence).toBeLessThan(0.8);
    for (const [name, sqm] of ROOMS) {
      const region = result.regions.find((r) => r.label.trim() === name);
      expect(region, name).toBeDefined();
      expect(Math.abs(region!.areaSqm - sqm) / sqm, name).toBeLessThan(0.01);
    }
    doc.close();
  });
});
