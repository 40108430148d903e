// "도구로 저장": a markup turned into a template tool of my tools — its kind, a copy of its style,
// and a name from the user, its label, or its colour and kind words. A saved tool arms the tool
// the markup was drawn with: measurements keep their kind (area, length, count), and a count
// marker keeps its count category.
import type { Annotation } from '../annotations/annotation';
import { parseRgb } from '../kernels/markupColours';
import type { TemplateTool, ToolTemplate } from './toolChestModel';

const SAVED_TYPES = new Set(['rect', 'text', 'dimension', 'measurement', 'line', 'cloud', 'callout', 'arrow', 'highlight', 'oval', 'polyline']);

const KIND_WORDS: Readonly<Record<string, string>> = { rect: '사각형', line: '선', text: '텍스트', dimension: '치수', measurement: '측정' };
const OTHER_KIND_WORD = '마크업';

// Checked in this order; the first whose fragment the colour text contains wins.
const COLOUR_WORDS: readonly [string, readonly string[]][] = [
  ['빨간', ['ef4444', 'f8717', 'dc2626', 'ff0000', 'red']],
  ['주황', ['f59e0b', 'f97316', 'ffa500', 'orange', 'amber']],
  ['노란', ['eab308', 'facc15', 'ffff00', 'yellow']],
  ['초록', ['22c55e', '16a34a', '10b981', '008000', 'green']],
  ['파란', ['3b82f6', '2563eb', '0000ff', 'blue']],
  ['보라', ['8b5cf6', '7c3aed', 'a855f7', 'purple', 'violet']],
  ['검정', ['18181b', '000000', '111827', 'black']],
];

let savedCounter = 0;

/** "mytool_<ms base 36>_<counter base 36>_<4 random base-36 characters>". */
export function newMyToolId(now: number = Date.now(), random: () => number = Math.random): string {
  savedCounter += 1;
  const tail = Array.from({ length: 4 }, () => Math.floor(random() * 36).toString(36)).join('');
  return ['mytool', now.toString(36), savedCounter.toString(36), tail].join('_');
}

/** The colour word of a colour text, or null. */
export function colourWord(colour: string | undefined): string | null {
  if (!colour) return null;
  const text = colour.toLowerCase();
  for (const [word, fragments] of COLOUR_WORDS) if (fragments.some((f) => text.includes(f))) return word;
  if (!/^rgba?\(/.test(text.trim())) return null;
  const rgb = parseRgb(text);
  if (!rgb) return null;
  const [r, g, b] = rgb;
  if (b > r && b > g) return '파란';
  if (r > g && r > b) return '빨간';
  if (g > r && g > b) return '초록';
  return null;
}

/** The kind a saved tool arms: a measurement by what it measures, anything unknown a rectangle. */
function savedType(a: Annotation): string {
  if (a.type === 'measurement') {
    const measured = (a.payload?.measurement as { type?: unknown } | undefined)?.type;
    if (measured === 'count' || (a.geometry.type === 'point' && measured !== 'length')) return 'count';
    if (measured === 'length' || a.geometry.type === 'line') return 'length';
    return 'area';
  }
  return SAVED_TYPES.has(a.type) ? a.type : 'rect';
}

export function myToolName(a: Annotation, given?: string): string {
  const name = given?.trim();
  if (name) return name;
  const label = a.label?.trim();
  if (label) return label;
  const kindWord = KIND_WORDS[a.type] ?? OTHER_KIND_WORD;
  const colour = colourWord(a.style.strokeColor) ?? colourWord(a.style.fontColor) ?? colourWord(a.style.fillColor);
  return colour ? `${colour} ${kindWord}` : `${kindWord} 도구`;
}

export function toolFromMarkup(a: Annotation, given?: string, id: string = newMyToolId()): TemplateTool {
  const template: ToolTemplate = { annotationType: savedType(a), style: structuredClone(a.style) };
  if ((a.type === 'text' || a.type === 'dimension') && a.label?.trim()) template.label = a.label;
  const countSubject = a.countSubject?.trim();
  if (template.annotationType === 'count' && countSubject) template.countSubject = countSubject;
  return { id, name: myToolName(a, given), kind: 'markup-template', builtin: false, template };
}
