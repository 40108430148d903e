// Export of a 20-page PDF with 2,000 markups (100 per page, mixed kinds with Korean labels): seconds
// for the writer, and the bytes it adds to the file (the embedded Hangul font included), with the
// font cut to the glyphs drawn beside the whole font embedded before.
import { readFileSync } from 'node:fs';
import { importClientSource } from './clientSource.mjs';
import { importClientModule, loadEngineModule } from './clientModules.mjs';
import { mixedMarkups } from './markups.mjs';

const PAGES = 20;
const MARKUPS = 2000;

const { PDFDocument } = await importClientModule('pdf-lib');
const { PDFSerializer, deserializeStrict } = await importClientSource('export/pdfSerializer.ts');
const engine = await loadEngineModule();
const reviewLooks = new Map(engine.reviewStatuses().map((row) => [row.value, row]));

// Twenty A1 pages copied from the sample drawing.
const sample = await PDFDocument.load(readFileSync(new URL('../../assets/samples/architectural-plan.pdf', import.meta.url)));
const doc = await PDFDocument.create();
while (doc.getPageCount() < PAGES) {
  for (const page of await doc.copyPages(sample, [0])) doc.addPage(page);
}
const pdfBytes = await doc.save();

const markups = mixedMarkups(MARKUPS).map((m, i) => ({ ...m, id: `export_${i}`, pageIndex: i % PAGES }));
const koreanFontBytes = readFileSync('/usr/share/fonts/truetype/nanum/NanumGothic.ttf');

console.log(`export of ${PAGES} A1 pages with ${MARKUPS} markups (Korean labels); goal: the file grows by what it draws`);
// The glyphs the labels use, beside the whole Hangul font the export embedded before.
// One untimed export first: the first run pays for compiling the writer's code.
await new PDFSerializer({ reviewLooks, koreanFontBytes }).serialize(pdfBytes, markups);
for (const [way, subsetFonts] of [['used glyphs', true], ['whole font (replaced)', false]]) {
  const writer = new PDFSerializer({ reviewLooks, koreanFontBytes, subsetFonts });
  const start = performance.now();
  const out = await writer.serialize(pdfBytes, markups);
  const seconds = (performance.now() - start) / 1000;
  const { annotations } = await deserializeStrict(out);
  console.log(`  ${way.padEnd(22)} ${seconds.toFixed(2)} s, ${(pdfBytes.length / 1e6).toFixed(2)} MB → ${(out.length / 1e6).toFixed(2)} MB ` +
    `(+${((out.length - pdfBytes.length) / 1e6).toFixed(2)} MB); read back: ${annotations.length} markups`);
}
