// Loads the engine in the page from the client's own assets.
import createEngineModule from '@engine-wasm/engine.mjs';
import engineWasmUrl from '@engine-wasm/engine.wasm?url';
import { createEngine, type Engine } from './engine';

let loading: Promise<Engine> | null = null;

/** The page's engine, loaded once; later calls share the first load. */
export function loadEngine(): Promise<Engine> {
  loading ??= createEngine(createEngineModule, { locateFile: () => engineWasmUrl });
  return loading;
}
