// Which tool the editor's canvas uses, and the recently used ones (keys 1–9 reach them). Choosing
// an editing tool asks the read-only guard first; a chosen tool starts from its idle state.
import { useCallback, useState } from 'react';
import { recentToolAt, withRecentTool } from '../kernels/recentTools';
import { isEditingTool, type ToolName, type ToolSet } from './toolRegistry';

export interface ToolChoice {
  toolName: ToolName;
  activate(name: ToolName): void;
  /** The tool of a key letter, when one has it. */
  chooseByLetter(letter: string): void;
  /** The n-th recent tool (1-based); false when there is none. */
  chooseRecent(n: number): boolean;
}

export function useToolChoice(tools: ToolSet, refused: () => boolean): ToolChoice {
  const [toolName, setToolName] = useState<ToolName>('select');
  const [recentTools, setRecentTools] = useState<readonly ToolName[]>([]);
  const activate = useCallback(
    (name: ToolName) => {
      if (isEditingTool(name) && refused()) return;
      tools.get(name).reset();
      setToolName(name);
      if (name !== 'select' && name !== 'pan') setRecentTools((recent) => withRecentTool(recent, name));
    },
    [refused, tools],
  );
  const chooseByLetter = useCallback(
    (letter: string) => {
      const entry = tools.byLetter(letter);
      if (entry) activate(entry.name);
    },
    [tools, activate],
  );
  const chooseRecent = useCallback(
    (n: number) => {
      const name = recentToolAt(recentTools, n);
      if (name) activate(name);
      return name !== null;
    },
    [recentTools, activate],
  );
  return { toolName, activate, chooseByLetter, chooseRecent };
}
