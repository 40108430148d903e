// Export of a 20-page PDF with 2,000 markups (100 per page, mixed kinds with Korean labels): seconds
// for the writer, and the bytes it adds to the file (the embedded Hangul font included).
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
const writer = new PDFSerializer({
  reviewLooks,
  koreanFontBytes: readFileSync('/usr/share/fonts/truetype/nanum/NanumGothic.ttf'),
});

const start = performance.now();
const out = await writer.serialize(pdfBytes, markups);
const seconds = (performance.now() - start) / 1000;
const { annotations } = await deserializeStrict(out);

console.log(`export of ${PAGES} A1 pages with ${MARKUPS} markups (Korean labels, whole Hangul font)`);
console.log(`  ${seconds.toFixed(2)} s`);
console.log(`  ${(pdfBytes.length / 1e6).toFixed(2)} MB → ${(out.length / 1e6).toFixed(2)} MB (+${((out.length - pdfBytes.length) / 1e6).toFixed(2)} MB)`);
console.log(`  read back: ${annotations.length} markups`);
