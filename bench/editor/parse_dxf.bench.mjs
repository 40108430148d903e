// Parsing a 20 MB DXF: the engine (WebAssembly, bytes through the heap) next to the dxf-parser
// package. Goal: the engine at least 3× faster.
import { loadEngineModule, medianMs, require } from './clientModules.mjs';
import { makeLargeDxf } from '../../assets/samples/make_samples.mjs';

const TARGET_BYTES = 20 * 1024 * 1024;
const RUNS = 5;

const text = makeLargeDxf(TARGET_BYTES);
const bytes = new TextEncoder().encode(text);
const engine = await loadEngineModule();
const DxfParser = require('dxf-parser');

let entities = 0;
const engineMs = await medianMs(RUNS, () => {
  const address = engine._malloc(bytes.length);
  engine.HEAPU8.set(bytes, address);
  const result = engine.readDxf(address, bytes.length);
  engine._free(address);
  if (result.status !== 'ok') throw new Error(result.error ?? 'no result');
  entities = result.entities.length / 9;
});
// The package takes text, so its figure starts from the decoded string, as a caller would have it.
let parserEntities = 0;
const parserMs = await medianMs(RUNS, () => {
  parserEntities = new DxfParser().parseSync(new TextDecoder().decode(bytes)).entities.length;
});

console.log(`DXF ${(bytes.length / 1048576).toFixed(1)} MB, ${entities} entities (dxf-parser: ${parserEntities})`);
console.log(`  engine (wasm)  ${engineMs.toFixed(1)} ms`);
console.log(`  dxf-parser     ${parserMs.toFixed(1)} ms`);
console.log(`  speed-up       ${(parserMs / engineMs).toFixed(2)}×  (goal ≥ 3×)`);
