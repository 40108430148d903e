// The engine's built-in drawing analyser: the title-block scale and the named closed regions of a
// page's lines. The server answers /api/ax/analyze with the same analyser; this binding serves the
// browser benchmark and tests.
import { unwrap, type PagePoint } from './measure';

export interface AnalysisPageInput {
  width: number;
  height: number;
  textRuns: ReadonlyArray<{ text: string; x: number; y: number; width: number; height: number }>;
  /** Flat x1, y1, x2, y2, … in page units. */
  segments: readonly number[];
}

export interface EngineAnalysis {
  scale: string;
  /** The standard key of the scale ("1:100"); "" when none was read. */
  scaleKey: string;
  scaleConfidence: number;
  regions: Array<{ id: string; label: string; polygon: PagePoint[]; areaSqm: number; confidence: number }>;
  primaryRegionId: string;
}

export interface AnalysisEngine {
  analyseDrawing(page: AnalysisPageInput): EngineAnalysis;
}

export interface RawAnalysisModule {
  analyseDrawing(pageJson: string): string;
}

export function wrapAnalysis(raw: RawAnalysisModule): AnalysisEngine {
  return { analyseDrawing: (page) => unwrap<EngineAnalysis>(raw.analyseDrawing(JSON.stringify(page))) };
}
