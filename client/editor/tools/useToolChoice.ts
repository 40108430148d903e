// Which tool the editor's canvas uses, and the tool-chest preset armed with it. Choosing an
// editing tool asks the read-only guard first; a chosen tool starts from its idle state. Choosing a
// tool any way but the tool chest (rail, key letter, menu) clears the armed preset.
import { useCallback, useRef, useState } from 'react';
import type { ArmedPreset } from '../toolchest/toolChestModel';
import { isEditingTool, type ToolName, type ToolSet } from './toolRegistry';

export interface ToolChoice {
  toolName: ToolName;
  activate(name: ToolName): void;
  /** Activates a tool with the tool chest's preset (refused like any editing tool). */
  arm(name: ToolName, preset: ArmedPreset | null): boolean;
  /** The armed preset at this moment, for tools and the add step. */
  preset(): ArmedPreset | null;
  /** The tool of a key letter, when one has it. */
  chooseByLetter(letter: string): void;
}

export function useToolChoice(tools: ToolSet, refused: () => boolean): ToolChoice {
  const [toolName, setToolName] = useState<ToolName>('select');
  const armed = useRef<ArmedPreset | null>(null);
  const arm = useCallback(
    (name: ToolName, preset: ArmedPreset | null) => {
      if (isEditingTool(name) && refused()) return false;
      armed.current = preset;
      tools.get(name).reset();
      setToolName(name);
      return true;
    },
    [refused, tools],
  );
  const activate = useCallback((name: ToolName) => void arm(name, null), [arm]);
  const chooseByLetter = useCallback(
    (letter: string) => {
      const entry = tools.byLetter(letter);
      if (entry) activate(entry.name);
    },
    [tools, activate],
  );
  const preset = useCallback(() => armed.current, []);
  return { toolName, activate, arm, preset, chooseByLetter };
}
