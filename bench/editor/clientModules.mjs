// Resolves the client's npm packages and the engine's Node loader for the benchmark scripts.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
export const require = createRequire(`${repoRoot}client/package.json`);

export function importClientModule(specifier) {
  return import(pathToFileURL(require.resolve(specifier)).href);
}

export async function loadEngineModule() {
  const dir = `${repoRoot}build/wasm/engine-js/`;
  const factory = require(`${dir}engine.node.cjs`);
  return factory({ wasmBinary: readFileSync(`${dir}engine.node.wasm`) });
}

/** Median of `runs` timings of `work` in milliseconds, after one warm-up. */
export async function medianMs(runs, work) {
  await work();
  const times = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await work();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}
