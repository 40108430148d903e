// The editor's keyboard: one listener on the window that turns a key press into a command through
// the shortcuts kernel and runs the view's handler for it. Copy, paste and delete report whether
// they did anything, so that the system keeps its own behaviour when there is nothing to act on.
import { useEffect, useRef } from 'react';
import { shortcutFor } from '../kernels/shortcuts';

export interface EditorKeyHandlers {
  escape(): void;
  undo(): void;
  redo(): void;
  selectAll(): void;
  copy(): boolean;
  paste(): boolean;
  delete(): boolean;
  zoomIn(): void;
  zoomOut(): void;
  fit(): void;
  restack(direction: 'front' | 'back'): void;
  toolLetter(letter: string): void;
  /** Arms the n-th recent tool-chest entry; false when there is none (the key goes through). */
  recentTool(index: number): boolean;
  save(): void;
}

// Switches and sliders (a layer's radio, a checkbox, an opacity slider) keep the editor's keys;
// only fields that take typed text do not.
const NON_TEXT_INPUTS = new Set(['radio', 'checkbox', 'button', 'submit', 'reset', 'range', 'color', 'file', 'image']);

function isTypingInput(target: HTMLElement): boolean {
  return target instanceof HTMLInputElement && !NON_TEXT_INPUTS.has(target.type);
}

/** `letters` are the key letters of the registered tools. */
export function useEditorKeys(letters: ReadonlySet<string>, handlers: EditorKeyHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      const inTextField = Boolean(target && (target.isContentEditable || /^(TEXTAREA|SELECT)$/.test(target.tagName) || isTypingInput(target)));
      const command = shortcutFor(
        { key: e.key, code: e.code, ctrlKey: e.ctrlKey, metaKey: e.metaKey, shiftKey: e.shiftKey, altKey: e.altKey, inTextField },
        letters,
      );
      if (!command) return;
      const run = latest.current;
      let handled = true;
      switch (command.kind) {
        case 'escape':
          if (inTextField) return;
          run.escape();
          break;
        case 'undo':
          run.undo();
          break;
        case 'redo':
          run.redo();
          break;
        case 'selectAll':
          run.selectAll();
          break;
        case 'copy':
          handled = run.copy();
          break;
        case 'paste':
          handled = run.paste();
          break;
        case 'zoomIn':
          run.zoomIn();
          break;
        case 'zoomOut':
          run.zoomOut();
          break;
        case 'fit':
          run.fit();
          break;
        case 'delete':
          handled = run.delete();
          break;
        case 'front':
        case 'back':
          run.restack(command.kind);
          break;
        case 'tool':
          run.toolLetter(command.letter);
          break;
        case 'save':
          run.save();
          break;
        case 'recentTool':
          handled = run.recentTool(command.index);
          break;
      }
      if (handled) e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [letters]);
}
