// Loads the engine under Node (unit tests, scripts): the Node loader is given the wasm bytes,
// because its fetch cannot read file paths.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { createEngine, type Engine } from './engine';
import type { RawEngineFactory } from './rawModule';

const engineDir = fileURLToPath(new URL('../../../build/wasm/engine-js/', import.meta.url));

export function loadEngineForNode(): Promise<Engine> {
  const require = createRequire(import.meta.url);
  const factory = require(`${engineDir}engine.node.cjs`) as RawEngineFactory;
  return createEngine(factory, { wasmBinary: readFileSync(`${engineDir}engine.node.wasm`) });
}
