// The measuring tools as entries of the editor's tool registry, all working through one measure host.
import type { ToolEntry } from '../../editor/tools/toolRegistry';
import { AreaTool } from './areaTool';
import { CalibrateTool } from './calibrateTool';
import { CountTool } from './countTool';
import { DynamicFillTool } from './dynamicFillTool';
import { LengthTool } from './lengthTool';
import type { MeasureToolHost } from './measureToolHost';

/** The calibrate tool is given in: the calibration popover resets it when the user cancels. */
export function measureToolEntries(host: MeasureToolHost, calibrate: CalibrateTool): ToolEntry[] {
  return [
    { name: 'calibrate', label: 'tool.calibrate', key: 'C', icon: '⇔', section: 'measure', create: () => calibrate },
    { name: 'measure-area', label: 'tool.area', key: 'A', icon: '⬠', section: 'measure', create: () => new AreaTool(host) },
    { name: 'measure-length', label: 'tool.length', key: 'L', icon: '↔', section: 'measure', create: () => new LengthTool(host) },
    { name: 'measure-count', label: 'tool.count', key: '', icon: '#', section: 'measure', create: () => new CountTool(host) },
    { name: 'dynamic-fill', label: 'tool.dynamicFill', key: '', icon: '◩', section: 'measure', create: () => new DynamicFillTool(host) },
  ];
}
