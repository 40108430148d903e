// The emscripten loaders of the engine (built by the wasm CMake preset).
declare module '@engine-wasm/engine.mjs' {
  import type { RawEngineFactory } from '../core/engine/rawModule';
  const createEngineModule: RawEngineFactory;
  export default createEngineModule;
}
