// The five built-in review sets and the KS symbol set of the tool chest. Their names, labels and
// subjects are written into the markups they make, so they are data, the same in every language.
import type { AnnotationStyle, ReviewStatus } from '../annotations/annotation';
import { withAlpha } from '../kernels/markupColours';
import { KS_SYMBOLS } from '../tools/symbols';
import type { SymbolTool, TemplateTool, ToolSet } from './toolChestModel';

const RED = '#DC2626';
const AMBER = '#D97706';
const BLUE = '#2563EB';
const PURPLE = '#7C3AED';
const GREEN = '#0e9f6e';
const CYAN = '#0891B2';
const INDIGO = '#4F46E5';
const PINK = '#DB2777';
const YELLOW = '#EAB308';

interface Row {
  id: string;
  name: string;
  kind: string;
  colour: string;
  width?: number;
  dash?: number[];
  label?: string;
  review?: ReviewStatus;
  fillOpacity?: number;
  fontSize?: number;
  subject?: string;
}

interface SetRow {
  id: string;
  name: string;
  description: string;
  rows: Row[];
}

const SETS: readonly SetRow[] = [
  {
    id: 'architect',
    name: '건축 검토',
    description: '설계 검토 — 수정요청 · 승인 · 강조',
    rows: [
      { id: 'rev-cloud', name: '수정요청 구름', kind: 'cloud', colour: RED, width: 1.75, dash: [4, 3] },
      { id: 'rev-callout', name: '수정요청', kind: 'callout', colour: RED, width: 1.5, label: '수정요청' },
      { id: 'approve', name: '승인 체크', kind: 'oval', colour: GREEN, width: 2, review: 'approved' },
      { id: 'highlight', name: '강조 (노랑)', kind: 'highlight', colour: YELLOW, fillOpacity: 0.32 },
      { id: 'note', name: '검토 노트', kind: 'text', colour: RED, fontSize: 14 },
    ],
  },
  {
    id: 'structural',
    name: '구조 검토',
    description: '구조 엔지니어 검토 — 확인 · 치수 검토',
    rows: [
      { id: 'cloud', name: '구조검토 구름', kind: 'cloud', colour: PURPLE, width: 1.75, dash: [4, 3] },
      { id: 'confirm-arrow', name: '확인 화살표', kind: 'arrow', colour: BLUE, width: 2 },
      { id: 'dim-check', name: '치수 확인', kind: 'length', colour: PURPLE, width: 2, subject: '구조 치수' },
      { id: 'callout', name: '구조검토', kind: 'callout', colour: PURPLE, width: 1.5, label: '구조검토' },
      { id: 'note', name: '구조 노트', kind: 'text', colour: PURPLE, fontSize: 14 },
    ],
  },
  {
    id: 'contractor',
    name: '시공 검토',
    description: '시공사 검토 — 시공확인 · 현장 강조',
    rows: [
      { id: 'cloud', name: '시공검토 구름', kind: 'cloud', colour: AMBER, width: 1.75, dash: [4, 3] },
      { id: 'site-callout', name: '시공확인', kind: 'callout', colour: AMBER, width: 1.5, label: '시공확인' },
      { id: 'highlight', name: '현장 강조 (주황)', kind: 'highlight', colour: AMBER, fillOpacity: 0.3 },
      { id: 'approve', name: '시공 승인', kind: 'oval', colour: GREEN, width: 2, review: 'approved' },
      { id: 'rework', name: '재시공 (반려)', kind: 'rect', colour: RED, width: 1.75, review: 'rejected' },
    ],
  },
  {
    id: 'mep',
    name: '설비/전기 검토',
    description: 'MEP 검토 — 기둥 · 조명 · 콘센트 카운트',
    rows: [
      { id: 'count-column', name: '기둥 카운트', kind: 'count', colour: PURPLE, subject: '기둥' },
      { id: 'count-light', name: '조명 카운트', kind: 'count', colour: AMBER, subject: '조명' },
      { id: 'count-outlet', name: '콘센트 카운트', kind: 'count', colour: CYAN, subject: '콘센트' },
      { id: 'route-arrow', name: '배관 경로', kind: 'arrow', colour: INDIGO, width: 2 },
      { id: 'callout', name: '설비 메모', kind: 'callout', colour: CYAN, width: 1.5, label: '설비확인' },
    ],
  },
  {
    id: 'measure',
    name: '일반 측정',
    description: '물량 산출 — 면적 · 길이 · 카운트',
    rows: [
      { id: 'area-floor', name: '바닥 면적', kind: 'area', colour: BLUE, width: 1.75, subject: '바닥 마감' },
      { id: 'area-wall', name: '벽체 면적', kind: 'area', colour: AMBER, width: 1.75, subject: '벽체' },
      { id: 'length-run', name: '길이 측정', kind: 'length', colour: PINK, width: 2, subject: '길이' },
      { id: 'count-generic', name: '수량 카운트', kind: 'count', colour: INDIGO, subject: '수량' },
      { id: 'highlight', name: '측정 영역 강조', kind: 'highlight', colour: CYAN, fillOpacity: 0.28 },
    ],
  },
];

/** A built-in row's style: stroke and width (1.5 when none); highlight fill; text and callout font; dash. */
function styleOf(row: Row): AnnotationStyle {
  const style: AnnotationStyle = { strokeColor: row.colour, strokeWidth: row.width ?? 1.5 };
  if (row.kind === 'highlight') {
    const opacity = row.fillOpacity ?? 0.3;
    style.fillColor = withAlpha(row.colour, opacity);
    style.fillOpacity = opacity;
  }
  if (row.kind === 'text' || row.kind === 'callout') {
    style.fontColor = row.colour;
    style.fontSize = row.fontSize ?? 14;
  }
  if (row.dash) style.dashPattern = [...row.dash];
  return style;
}

function templateOf(setId: string, row: Row): TemplateTool {
  const template: TemplateTool['template'] = { annotationType: row.kind, style: styleOf(row) };
  if (row.label) template.label = row.label;
  if (row.review) template.reviewStatus = row.review;
  if (row.subject) template.subject = row.subject;
  if (row.kind === 'count' && row.subject) template.countSubject = row.subject;
  return { id: `set:${setId}:${row.id}`, name: row.name, kind: 'markup-template', builtin: true, template };
}

export const BUILTIN_SETS: readonly ToolSet[] = SETS.map((set) => ({
  id: `builtin:${set.id}`,
  name: set.name,
  description: set.description,
  builtin: true,
  tools: set.rows.map((row) => templateOf(set.id, row)),
}));

export const SYMBOL_SET_ID = 'builtin:ks-symbols';

export const SYMBOL_TOOLS: readonly SymbolTool[] = KS_SYMBOLS.map((symbol) => ({
  id: `symbol:${symbol.id}`,
  name: symbol.name,
  kind: 'symbol',
  symbolId: symbol.id,
  builtin: true,
}));
