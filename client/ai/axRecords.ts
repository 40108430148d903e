// What the AI proxy answers, as the client holds it: every record carries the page it was asked
// about, so it is drawn, accepted and promoted on that page only.

export interface NormPoint {
  x: number;
  y: number;
}

/** The page a request was made for: the file of the editor and its page index. */
export interface AxPage {
  fileId: string;
  pageIndex: number;
}

export type SuggestionStatus = 'pending' | 'accepted' | 'edited' | 'rejected';

export interface Suggestion {
  id: string;
  status: SuggestionStatus;
  confidence: number;
  result: { valueInSqm: number; unit: 'sqm' | 'pyeong'; displayText: string };
  evidence: { label: string; polygon: NormPoint[] };
  prompt: string;
  page: AxPage;
}

export type Severity = 'error' | 'warning' | 'info';
export type OutputType = '모순' | '누락' | '이상치';
/** The output types in the order views and summaries list them. */
export const OUTPUT_TYPES: readonly OutputType[] = ['모순', '누락', '이상치'];

export interface Finding {
  id: string;
  status: 'pending' | 'accepted' | 'rejected';
  createdAt: number;
  region: NormPoint[];
  category: string;
  outputType?: OutputType;
  severity: Severity;
  description: string;
  confidence: number;
  evidence?: { summary?: string; sources?: Array<{ label: string; value: string }>; comparison?: string };
  kdsRef?: { clause: string; version: string };
  ruleId?: string;
  requiresEngineerReview?: boolean;
  page: AxPage;
}

export interface AnswerLocation {
  point: NormPoint;
  region?: NormPoint[];
  label: string;
}

export interface Answer {
  id: string;
  question: string;
  answer: string;
  confidence: number;
  locations: AnswerLocation[];
  createdAt: number;
  page: AxPage;
}

export interface AnalysisRegion {
  id: string;
  label: string;
  polygon: NormPoint[];
  areaSqm: number;
  confidence: number;
  dimensionsUsed: string[];
}

export interface AnalysisPrimary {
  regionId: string;
  areaSqm: number;
  volumeM3: number;
  thicknessM: number;
  confidence: number;
  evidence: string;
}

export interface Analysis {
  scale?: string;
  scaleConfidence: number;
  regions: AnalysisRegion[];
  /** Absent when the answer named no region of its own list: its numbers belong to no outline. */
  primary?: AnalysisPrimary;
  /** "builtin" when the server's own analyser answered, "model" for an AI model. */
  analyser: string;
  page: AxPage;
}

/** The output type of a finding: its own, else by category. */
export function outputTypeOf(finding: Pick<Finding, 'outputType' | 'category'>): OutputType {
  if (finding.outputType) return finding.outputType;
  if (finding.category === 'mismatch' || finding.category === 'change') return '모순';
  if (finding.category === 'missing') return '누락';
  return '이상치';
}

export function samePage(a: AxPage | null, b: AxPage | null): boolean {
  return a !== null && b !== null && a.fileId === b.fileId && a.pageIndex === b.pageIndex;
}
