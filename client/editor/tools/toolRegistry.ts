// The tools of the rail as a registry: the editor brings its own (selection, panning, markups,
// symbols) and a feature adds its tools as entries, so the editor never names a feature's tool.
// One instance of each tool per view.
import type { TextKey } from '../../core/i18n/ko';
import type { CanvasTool } from '../canvas/tool';
import { ArrowTool } from './arrowTool';
import { highlightTool, ovalTool, rectTool } from './boxDragTool';
import { SelectTool } from './selectTool';
import { SymbolStampTool } from './symbolStampTool';
import { CalloutTool, TextTool } from './textTools';
import { CloudTool, PolylineTool } from './vertexTool';

/** A tool's stable name ("select", "markup-rect", "measure-area", …). */
export type ToolName = string;

/** Rail sections in order; a separator falls between two sections. */
export type ToolSection = 'navigate' | 'measure' | 'markup';
const SECTION_ORDER: readonly ToolSection[] = ['navigate', 'measure', 'markup'];

export interface ToolEntry {
  name: ToolName;
  label: TextKey;
  /** The key letter; empty for tools without one. */
  key: string;
  icon: string;
  section: ToolSection;
  create(): CanvasTool;
}

class PanTool implements CanvasTool {
  readonly name = 'pan';
  readonly cursor = 'grab' as const;
  reset(): void {}
}

/** The editor's own tools; the symbol stamp is one instance shared with the rail's symbol picker. */
export function editorToolEntries(symbolStamp: SymbolStampTool): ToolEntry[] {
  return [
    { name: 'select', label: 'tool.select', key: 'V', icon: '↖', section: 'navigate', create: () => new SelectTool() },
    { name: 'pan', label: 'tool.pan', key: 'H', icon: '✋', section: 'navigate', create: () => new PanTool() },
    { name: 'markup-rect', label: 'tool.rect', key: 'R', icon: '▭', section: 'markup', create: rectTool },
    { name: 'markup-oval', label: 'tool.oval', key: 'O', icon: '◯', section: 'markup', create: ovalTool },
    { name: 'markup-cloud', label: 'tool.cloud', key: 'D', icon: '☁', section: 'markup', create: () => new CloudTool() },
    { name: 'markup-arrow', label: 'tool.arrow', key: 'W', icon: '↗', section: 'markup', create: () => new ArrowTool() },
    { name: 'markup-polyline', label: 'tool.polyline', key: 'P', icon: '⟋', section: 'markup', create: () => new PolylineTool() },
    { name: 'markup-highlight', label: 'tool.highlight', key: 'E', icon: '▰', section: 'markup', create: highlightTool },
    { name: 'markup-text', label: 'tool.text', key: 'T', icon: 'T', section: 'markup', create: () => new TextTool() },
    { name: 'markup-callout', label: 'tool.callout', key: 'Q', icon: '💬', section: 'markup', create: () => new CalloutTool() },
    { name: 'symbol-stamp', label: 'tool.symbol', key: 'S', icon: '⌂', section: 'markup', create: () => symbolStamp },
  ];
}

/** Every tool except select, pan and the material pin edits the drawing. */
export function isEditingTool(name: ToolName): boolean {
  return name !== 'select' && name !== 'pan' && name !== 'material-pin';
}

export interface ToolSet {
  /** In rail order: by section, then in the order the entries were given. */
  readonly entries: readonly ToolEntry[];
  readonly letters: ReadonlySet<string>;
  get(name: ToolName): CanvasTool;
  byLetter(letter: string): ToolEntry | undefined;
}

/** One instance of every entry's tool. Throws on a name or key letter given twice: the rail would be ambiguous. */
export function createToolSet(entries: readonly ToolEntry[]): ToolSet {
  const ordered = SECTION_ORDER.flatMap((section) => entries.filter((entry) => entry.section === section));
  const tools = new Map<ToolName, CanvasTool>();
  const byKey = new Map<string, ToolEntry>();
  for (const entry of ordered) {
    if (tools.has(entry.name)) throw new Error(`tool "${entry.name}" is registered twice`);
    if (entry.key && byKey.has(entry.key)) throw new Error(`key letter "${entry.key}" is taken by "${byKey.get(entry.key)!.name}"`);
    tools.set(entry.name, entry.create());
    if (entry.key) byKey.set(entry.key, entry);
  }
  const select = tools.get('select');
  if (!select) throw new Error('the select tool is missing');
  return {
    entries: ordered,
    letters: new Set(byKey.keys()),
    get: (name) => tools.get(name) ?? select,
    byLetter: (letter) => (letter ? byKey.get(letter) : undefined),
  };
}
