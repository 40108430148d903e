// The editor's keyboard map: one key event to one command, or nothing (left to the system).

export type ShortcutCommand =
  | { kind: 'escape' }
  | { kind: 'undo' }
  | { kind: 'redo' }
  | { kind: 'selectAll' }
  | { kind: 'copy' }
  | { kind: 'paste' }
  | { kind: 'save' }
  | { kind: 'zoomIn' }
  | { kind: 'zoomOut' }
  | { kind: 'fit' }
  | { kind: 'delete' }
  | { kind: 'front' }
  | { kind: 'back' }
  | { kind: 'recentTool'; index: number }
  | { kind: 'tool'; letter: string };

export interface KeyInput {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  /** The focus is in a text input, text area, selection list or editable text. */
  inTextField: boolean;
}

export function shortcutFor(e: KeyInput, toolLetters: ReadonlySet<string>): ShortcutCommand | null {
  if (e.key === 'Escape') return { kind: 'escape' };
  if (e.inTextField) return null;
  const key = e.key.toLowerCase();
  if (e.ctrlKey || e.metaKey) {
    if (key === 'z') return e.shiftKey ? { kind: 'redo' } : { kind: 'undo' };
    if (key === 'y') return { kind: 'redo' };
    if (key === 'a') return { kind: 'selectAll' };
    if (key === 'c') return { kind: 'copy' };
    if (key === 'v') return { kind: 'paste' };
    if (key === 's') return { kind: 'save' };
    if (key === '=' || key === '+') return { kind: 'zoomIn' };
    if (key === '-' || key === '_') return { kind: 'zoomOut' };
    if (key === '0') return { kind: 'fit' };
    return null;
  }
  if (e.altKey) return null;
  if (e.key === 'Delete' || e.key === 'Backspace') return { kind: 'delete' };
  if (e.key === ']' || e.code === 'BracketRight') return { kind: 'front' };
  if (e.key === '[' || e.code === 'BracketLeft') return { kind: 'back' };
  if (/^[1-9]$/.test(e.key)) return { kind: 'recentTool', index: Number(e.key) };
  // The physical key first, so the letters work on a Korean (or any) layout.
  const physical = /^Key([A-Z])$/.exec(e.code)?.[1];
  if (physical && toolLetters.has(physical)) return { kind: 'tool', letter: physical };
  const typed = e.key.length === 1 ? e.key.toUpperCase() : '';
  if (toolLetters.has(typed)) return { kind: 'tool', letter: typed };
  return null;
}
