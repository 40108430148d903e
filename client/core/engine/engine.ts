// The engine (C++ compiled to WebAssembly) as the rest of the client sees it: typed functions on
// plain values. Nothing outside core/engine touches the raw module.
import { wrapAnalysis, type AnalysisEngine } from './analysis';
import { wrapAnnotations, type AnnotationEngine } from './annotations';
import { wrapCalculators, type CalculatorEngine } from './calculators';
import { wrapMeasure, type MeasureEngine } from './measure';
import type { RawEngineFactory, RawEngineModule, RawEngineOptions } from './rawModule';
import { wrapSnap, type SnapEngine } from './snap';
import { wrapVersions, type VersionsEngine } from './versions';

export interface Engine extends AnnotationEngine, SnapEngine {
  /** The engine's release version, "major.minor.patch". */
  version(): string;
  /** Calibration, measurement, take-off rows and CSV, automatic area fill. */
  measure: MeasureEngine;
  /** Take-off difference and pixel compare between versions of a drawing. */
  versions: VersionsEngine;
  /** The check calculators (rebar weight, section properties, cover comparison). */
  calculators: CalculatorEngine;
  /** The built-in drawing analyser. */
  analysis: AnalysisEngine;
}

function wrap(raw: RawEngineModule): Engine {
  return {
    version: () => raw.version(),
    ...wrapAnnotations(raw),
    measure: wrapMeasure(raw),
    versions: wrapVersions(raw),
    calculators: wrapCalculators(raw),
    analysis: wrapAnalysis(raw),
    ...wrapSnap(raw),
  };
}

/** Instantiates the engine from one of its loaders (the browser's or Node's). */
export async function createEngine(factory: RawEngineFactory, options: RawEngineOptions): Promise<Engine> {
  return wrap(await factory(options));
}
