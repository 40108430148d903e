// Parsing 20 MB DXF files: the engine (WebAssembly, bytes through the heap) next to the dxf-parser
// package (parse only). Two files: raw entities (lines, arcs, polylines) and a plan of 50,000
// inserts of 20 block kinds, whose block geometry the engine reads once. Goal: the engine at least 3×.
import { loadEngineModule, medianMs, require } from './clientModules.mjs';
import { makeLargeDxf } from '../../assets/samples/make_samples.mjs';
import { blockFieldDxf } from '../../assets/samples/make_dxf_plan.mjs';

const TARGET_BYTES = 20 * 1024 * 1024;
const RUNS = 5;

const engine = await loadEngineModule();
const DxfParser = require('dxf-parser');

async function compare(label, text) {
  const bytes = new TextEncoder().encode(text);
  let counts = '';
  const engineMs = await medianMs(RUNS, () => {
    const address = engine._malloc(bytes.length);
    engine.HEAPU8.set(bytes, address);
    const result = engine.readDxf(address, bytes.length);
    engine._free(address);
    if (result.status !== 'ok') throw new Error(result.error ?? 'no result');
    const model = result.blocks[0];
    counts = `${model.shapes.length / 6} shapes, ${model.inserts.length / 8} inserts, ${result.blocks.length - 1} blocks`;
  });
  // The package takes text, so its figure starts from the decoded string, as a caller would have it.
  let parserEntities = 0;
  const parserMs = await medianMs(RUNS, () => {
    parserEntities = new DxfParser().parseSync(new TextDecoder().decode(bytes)).entities.length;
  });
  console.log(`${label}: ${(bytes.length / 1048576).toFixed(1)} MB, ${counts} (dxf-parser: ${parserEntities} entities)`);
  console.log(`  engine (wasm)  ${engineMs.toFixed(1)} ms`);
  console.log(`  dxf-parser     ${parserMs.toFixed(1)} ms`);
  console.log(`  speed-up       ${(parserMs / engineMs).toFixed(2)}×  (goal ≥ 3×)`);
}

await compare('raw entities', makeLargeDxf(TARGET_BYTES));
await compare('50,000 inserts of 20 blocks', blockFieldDxf({ inserts: 50000, kinds: 20, targetBytes: TARGET_BYTES }));
