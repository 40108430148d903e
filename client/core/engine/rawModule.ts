// The shape of the emscripten module of the engine. Only files in core/engine see it.
import type { RawAnalysisModule } from './analysis';
import type { RawAnnotationModule } from './annotations';
import type { RawCalculatorModule } from './calculators';
import type { RawMeasureModule } from './measure';
import type { RawSnapModule } from './snap';
import type { RawVersionsModule } from './versions';

export interface RawEngineModule extends RawAnalysisModule, RawAnnotationModule, RawCalculatorModule, RawMeasureModule, RawSnapModule, RawVersionsModule {
  version(): string;
}

export interface RawEngineOptions {
  wasmBinary?: Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}

export type RawEngineFactory = (options: RawEngineOptions) => Promise<RawEngineModule>;
