// Tool chest entries as plain values: template tools (a kind of markup with a style preset) and
// symbol tools, the sets they come in, the stored "my tools" list, and which drawing tool a
// template arms.
import type { AnnotationStyle, ReviewStatus } from '../annotations/annotation';
import type { StylePreset } from '../canvas/tool';

export interface ToolTemplate {
  /** A kind word: "rect", "oval", "cloud", "arrow", "highlight", "callout", "polyline", "line", "text", "dimension", "measurement", "area", "length", "count". */
  annotationType: string;
  style: AnnotationStyle;
  label?: string;
  reviewStatus?: ReviewStatus;
  subject?: string;
  countSubject?: string;
}

export interface TemplateTool {
  id: string;
  name: string;
  kind: 'markup-template';
  builtin: boolean;
  template: ToolTemplate;
}

export interface SymbolTool {
  id: string;
  name: string;
  kind: 'symbol';
  symbolId: string;
  builtin: true;
}

export type ChestEntry = TemplateTool | SymbolTool;

export interface ToolSet {
  id: string;
  name: string;
  description?: string;
  builtin: boolean;
  tools: readonly ChestEntry[];
}

export const MY_TOOLS_KEY = 'veridraft.toolchest.myTools.v1';

/** The stored value's shape: anything else is ignored whole. */
export interface StoredMyTools {
  version: 1;
  tools: TemplateTool[];
}

function isTemplateTool(entry: unknown): entry is TemplateTool {
  if (!entry || typeof entry !== 'object') return false;
  const e = entry as Record<string, unknown>;
  const template = e.template as Record<string, unknown> | null | undefined;
  return (
    typeof e.id === 'string' &&
    typeof e.name === 'string' &&
    e.kind === 'markup-template' &&
    !!template &&
    typeof template === 'object' &&
    typeof template.annotationType === 'string' &&
    !!template.style &&
    typeof template.style === 'object' &&
    !Array.isArray(template.style)
  );
}

/** My tools from the stored value: the whole value unless version 1 with a list, single entries unless well formed. */
export function parseMyTools(value: unknown): TemplateTool[] {
  if (!value || typeof value !== 'object') return [];
  const v = value as Record<string, unknown>;
  if (v.version !== 1 || !Array.isArray(v.tools)) return [];
  return v.tools.filter(isTemplateTool).map((tool) => ({ ...tool, builtin: false }));
}

export function storedMyTools(tools: readonly TemplateTool[]): StoredMyTools {
  return { version: 1, tools: [...tools] };
}

const TOOL_BY_KIND: Readonly<Record<string, string>> = {
  text: 'markup-text',
  cloud: 'markup-cloud',
  callout: 'markup-callout',
  arrow: 'markup-arrow',
  highlight: 'markup-highlight',
  oval: 'markup-oval',
  polyline: 'markup-polyline',
  line: 'markup-polyline',
  area: 'measure-area',
  measurement: 'measure-area',
  length: 'measure-length',
  dimension: 'measure-length',
  count: 'measure-count',
};

/** The drawing tool a template arms; rectangles and any unknown kind draw rectangles. */
export function toolForTemplate(template: ToolTemplate): string {
  return TOOL_BY_KIND[template.annotationType] ?? 'markup-rect';
}

/** What the armed tools take from a template: its style and the metadata the add step copies. */
export interface ArmedPreset extends StylePreset {
  label?: string;
  reviewStatus?: ReviewStatus;
  subject?: string;
  countSubject?: string;
}

export function presetOf(template: ToolTemplate): ArmedPreset {
  const preset: ArmedPreset = { style: { ...template.style } };
  if (template.label !== undefined) preset.label = template.label;
  if (template.reviewStatus !== undefined) preset.reviewStatus = template.reviewStatus;
  if (template.subject !== undefined) preset.subject = template.subject;
  if (template.countSubject !== undefined) preset.countSubject = template.countSubject;
  return preset;
}

/** Entries whose "<name> <set name> <set description>" holds the query (lower-cased), each once. */
export function searchEntries(sets: readonly ToolSet[], query: string): ChestEntry[] {
  const wanted = query.trim().toLowerCase();
  const seen = new Set<string>();
  const found: ChestEntry[] = [];
  for (const set of sets) {
    for (const entry of set.tools) {
      if (seen.has(entry.id)) continue;
      const text = `${entry.name} ${set.name} ${set.description ?? ''}`.toLowerCase();
      if (!text.includes(wanted)) continue;
      seen.add(entry.id);
      found.push(entry);
    }
  }
  return found;
}
