// Reads the proxy's answers field by field; a malformed answer fails naming its projection, and
// list items that fail are left out (the server checks them too: this guards a proxy of another make).
import {
  OUTPUT_TYPES,
  type Analysis,
  type AnalysisPrimary,
  type AnalysisRegion,
  type Answer,
  type AnswerLocation,
  type AxPage,
  type Finding,
  type NormPoint,
  type OutputType,
  type Suggestion,
} from './axRecords';

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);
const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const unit = (value: unknown): value is number => finite(value) && value >= 0 && value <= 1;
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function point(value: unknown): NormPoint | null {
  return isObject(value) && unit(value.x) && unit(value.y) ? { x: value.x, y: value.y } : null;
}

function points(value: unknown, min: number): NormPoint[] | null {
  if (!Array.isArray(value) || value.length < min) return null;
  const out = value.map(point);
  return out.every((p): p is NormPoint => p !== null) ? out : null;
}

function malformed(name: string): Error {
  return new Error(`Malformed ${name} projection`);
}

function time(value: unknown): number {
  const at = Date.parse(text(value));
  return Number.isFinite(at) ? at : Date.now();
}

export function readSuggestion(body: unknown, page: AxPage): Suggestion {
  const s = isObject(body) ? body.suggestion : null;
  if (!isObject(s) || !isObject(s.result) || !isObject(s.evidence)) throw malformed('suggestion');
  const polygon = points(s.evidence.polygon, 1);
  if (typeof s.id !== 'string' || !unit(s.confidence) || !finite(s.result.valueInSqm) || !polygon) throw malformed('suggestion');
  return {
    id: s.id,
    status: 'pending',
    confidence: s.confidence,
    result: { valueInSqm: s.result.valueInSqm, unit: s.result.unit === 'pyeong' ? 'pyeong' : 'sqm', displayText: text(s.result.displayText) },
    evidence: { label: text(s.evidence.label), polygon },
    prompt: text(s.prompt),
    page,
  };
}

export function readFindings(body: unknown, page: AxPage): Finding[] {
  const list = isObject(body) ? body.findings : null;
  if (!Array.isArray(list)) throw malformed('findings');
  const out: Finding[] = [];
  for (const f of list) {
    if (!isObject(f)) continue;
    const region = points(f.region, 1);
    const severity = f.severity === 'error' || f.severity === 'warning' || f.severity === 'info' ? f.severity : null;
    if (typeof f.id !== 'string' || !region || !severity || !unit(f.confidence) || typeof f.description !== 'string') continue;
    const outputType = OUTPUT_TYPES.find((type: OutputType) => type === f.outputType);
    const evidence = isObject(f.evidence)
      ? {
          summary: typeof f.evidence.summary === 'string' ? f.evidence.summary : undefined,
          comparison: typeof f.evidence.comparison === 'string' ? f.evidence.comparison : undefined,
          sources: Array.isArray(f.evidence.sources)
            ? f.evidence.sources.filter(isObject).map((source) => ({ label: text(source.label), value: text(source.value) }))
            : undefined,
        }
      : undefined;
    out.push({
      id: f.id,
      status: 'pending',
      createdAt: time(f.createdAt),
      region,
      category: text(f.category),
      outputType,
      severity,
      description: f.description,
      confidence: f.confidence,
      evidence,
      kdsRef: isObject(f.kdsRef) && typeof f.kdsRef.clause === 'string' ? { clause: f.kdsRef.clause, version: text(f.kdsRef.version) } : undefined,
      ruleId: typeof f.ruleId === 'string' ? f.ruleId : undefined,
      requiresEngineerReview: f.requiresEngineerReview === true,
      page,
    });
  }
  return out;
}

export function readAnswer(body: unknown, page: AxPage): Answer {
  const a = isObject(body) ? body.answer : null;
  if (!isObject(a) || typeof a.id !== 'string' || typeof a.answer !== 'string' || !unit(a.confidence)) throw malformed('answer');
  const locations: AnswerLocation[] = [];
  for (const l of Array.isArray(a.locations) ? a.locations : []) {
    const at = isObject(l) ? point(l.point) : null;
    if (!at || !isObject(l)) continue;
    locations.push({ point: at, label: text(l.label), region: points(l.region, 1) ?? undefined });
  }
  return { id: a.id, question: text(a.question), answer: a.answer, confidence: a.confidence, locations, createdAt: time(a.createdAt), page };
}

/** The analysis; a primary that names none of its regions is left out, so outline and numbers stay together. */
export function readAnalysis(body: unknown, page: AxPage): Analysis {
  const a = isObject(body) ? body.analysis : null;
  if (!isObject(a)) throw malformed('analysis');
  const regions: AnalysisRegion[] = [];
  for (const r of Array.isArray(a.regions) ? a.regions : []) {
    if (!isObject(r)) continue;
    const polygon = points(r.polygon, 3);
    if (typeof r.id !== 'string' || !polygon || !finite(r.areaSqm) || !unit(r.confidence)) continue;
    const dimensionsUsed = Array.isArray(r.dimensionsUsed) ? r.dimensionsUsed.filter((d): d is string => typeof d === 'string') : [];
    regions.push({ id: r.id, label: text(r.label), polygon, areaSqm: r.areaSqm, confidence: r.confidence, dimensionsUsed });
  }
  let primary: AnalysisPrimary | undefined;
  const p = a.primary;
  if (isObject(p) && typeof p.regionId === 'string' && regions.some((r) => r.id === p.regionId)) {
    if (finite(p.areaSqm) && finite(p.volumeM3) && finite(p.thicknessM) && unit(p.confidence)) {
      primary = {
        regionId: p.regionId,
        areaSqm: p.areaSqm,
        volumeM3: p.volumeM3,
        thicknessM: p.thicknessM,
        confidence: p.confidence,
        evidence: text(p.evidence),
      };
    }
  }
  return {
    scale: typeof a.scale === 'string' ? a.scale : undefined,
    scaleConfidence: unit(a.scaleConfidence) ? a.scaleConfidence : 0,
    regions,
    primary,
    analyser: isObject(body) ? text(body.analyser) : '',
    page,
  };
}
