// Hit testing a point among 5,000 annotations on one page. Goal: ≤ 1 ms.
import { importClientSource } from './clientSource.mjs';
import { medianMs } from './clientModules.mjs';
import { mixedMarkups } from './markups.mjs';

const { hitTest } = await importClientSource('editor/kernels/hitTest.ts');
const markups = mixedMarkups(5000);
let seed = 11;
const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
const points = Array.from({ length: 200 }, () => ({ x: random() * 2384, y: random() * 1684 }));

let hits = 0;
const perBatch = await medianMs(9, () => {
  for (const p of points) hits += hitTest(markups, p, 6 / 0.4).length;
});
console.log(`hit test among ${markups.length} annotations (tolerance 6 px at 40 %)`);
console.log(`  ${(perBatch / points.length).toFixed(3)} ms per point  (goal ≤ 1 ms)`);
