// The tools of the rail: names, labels, key letters and cursors, and one instance of each per view.
import type { CanvasTool } from '../canvas/tool';
import { AreaTool } from '../../measure/tools/areaTool';
import { CalibrateTool } from '../../measure/tools/calibrateTool';
import { CountTool } from '../../measure/tools/countTool';
import { DynamicFillTool } from '../../measure/tools/dynamicFillTool';
import { LengthTool } from '../../measure/tools/lengthTool';
import type { MeasureToolHost } from '../../measure/tools/measureToolHost';
import { ArrowTool } from './arrowTool';
import { highlightTool, ovalTool, rectTool } from './boxDragTool';
import { SelectTool } from './selectTool';
import { SymbolStampTool } from './symbolStampTool';
import { CalloutTool, TextTool } from './textTools';
import { CloudTool, PolylineTool } from './vertexTool';

export type ToolName =
  | 'select'
  | 'pan'
  | 'calibrate'
  | 'measure-area'
  | 'measure-length'
  | 'measure-count'
  | 'dynamic-fill'
  | 'markup-rect'
  | 'markup-oval'
  | 'markup-cloud'
  | 'markup-arrow'
  | 'markup-polyline'
  | 'markup-highlight'
  | 'markup-text'
  | 'markup-callout'
  | 'symbol-stamp';

export interface ToolEntry {
  name: ToolName;
  label: string;
  /** The key letter; empty for tools without one. */
  key: string;
  icon: string;
}

/** In rail order; separators fall after "pan" and after the measuring tools. */
export const RAIL_TOOLS: readonly ToolEntry[] = [
  { name: 'select', label: '선택', key: 'V', icon: '↖' },
  { name: 'pan', label: '이동/손', key: 'H', icon: '✋' },
  { name: 'calibrate', label: '축척 설정', key: 'C', icon: '⇔' },
  { name: 'measure-area', label: '면적 측정', key: 'A', icon: '⬠' },
  { name: 'measure-length', label: '길이 측정', key: 'L', icon: '↔' },
  { name: 'measure-count', label: '카운트', key: '', icon: '#' },
  { name: 'dynamic-fill', label: '자동 채우기', key: '', icon: '◩' },
  { name: 'markup-rect', label: '사각형 마크업', key: 'R', icon: '▭' },
  { name: 'markup-oval', label: '타원', key: 'O', icon: '◯' },
  { name: 'markup-cloud', label: '구름형', key: 'D', icon: '☁' },
  { name: 'markup-arrow', label: '화살표', key: 'W', icon: '↗' },
  { name: 'markup-polyline', label: '폴리라인', key: 'P', icon: '⟋' },
  { name: 'markup-highlight', label: '형광펜', key: 'E', icon: '▰' },
  { name: 'markup-text', label: '텍스트 마크업', key: 'T', icon: 'T' },
  { name: 'markup-callout', label: '말풍선', key: 'Q', icon: '💬' },
  { name: 'symbol-stamp', label: '심볼 배치', key: 'S', icon: '⌂' },
];

export const TOOL_LETTERS: ReadonlySet<string> = new Set(RAIL_TOOLS.map((t) => t.key).filter(Boolean));

export function toolByLetter(letter: string): ToolEntry | undefined {
  return letter ? RAIL_TOOLS.find((t) => t.key === letter) : undefined;
}

/** Every tool except select, pan and the material pin edits the drawing. */
export function isEditingTool(name: string): boolean {
  return name !== 'select' && name !== 'pan' && name !== 'material-pin';
}

class PanTool implements CanvasTool {
  readonly name = 'pan';
  readonly cursor = 'grab' as const;
  reset(): void {}
}

export interface ToolSet {
  get(name: ToolName): CanvasTool;
  symbolStamp: SymbolStampTool;
  calibrate: CalibrateTool;
}

export function createToolSet(measure: MeasureToolHost): ToolSet {
  const symbolStamp = new SymbolStampTool();
  const calibrate = new CalibrateTool(measure);
  const tools: Record<ToolName, CanvasTool> = {
    select: new SelectTool(),
    pan: new PanTool(),
    calibrate,
    'measure-area': new AreaTool(measure),
    'measure-length': new LengthTool(measure),
    'measure-count': new CountTool(measure),
    'dynamic-fill': new DynamicFillTool(measure),
    'markup-rect': rectTool(),
    'markup-oval': ovalTool(),
    'markup-cloud': new CloudTool(),
    'markup-arrow': new ArrowTool(),
    'markup-polyline': new PolylineTool(),
    'markup-highlight': highlightTool(),
    'markup-text': new TextTool(),
    'markup-callout': new CalloutTool(),
    'symbol-stamp': symbolStamp,
  };
  return { get: (name) => tools[name], symbolStamp, calibrate };
}
