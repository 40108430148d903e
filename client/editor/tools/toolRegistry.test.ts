import { describe, expect, it } from 'vitest';
import type { CanvasTool } from '../canvas/tool';
import { SymbolStampTool } from './symbolStampTool';
import { createToolSet, editorToolEntries, type ToolEntry, type ToolSection } from './toolRegistry';

const featureTool = (name: string, key: string, section: ToolSection = 'measure'): ToolEntry => ({
  name,
  label: 'tool.area',
  key,
  icon: '#',
  section,
  create: (): CanvasTool => ({ name, cursor: 'crosshair', reset() {} }),
});

describe('tool registry', () => {
  it("puts a feature's tools in their section of the rail and answers their key letters", () => {
    const tools = createToolSet([...editorToolEntries(new SymbolStampTool()), featureTool('measure-area', 'A')]);
    const names = tools.entries.map((entry) => entry.name);
    expect(names.slice(0, 3)).toEqual(['select', 'pan', 'measure-area']);
    expect(tools.byLetter('A')?.name).toBe('measure-area');
    expect(tools.letters.has('A') && tools.letters.has('V')).toBe(true);
    expect(tools.get('measure-area').name).toBe('measure-area');
  });

  it.each([
    ['a name given twice', [featureTool('x', 'A'), featureTool('x', 'B')], /registered twice/],
    ['a key letter given twice', [featureTool('x', 'R'), featureTool('y', '')], /key letter "R"/],
  ])('refuses %s', (_case, extra, message) => {
    expect(() => createToolSet([...editorToolEntries(new SymbolStampTool()), ...extra])).toThrow(message);
  });

  it('falls back to the select tool for a name nobody registered', () => {
    expect(createToolSet(editorToolEntries(new SymbolStampTool())).get('measure-area').name).toBe('select');
  });
});
