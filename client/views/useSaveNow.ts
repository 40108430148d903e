// "Save now" (⌘S) of the editor view: a project sheet writes its markups to the project at once, a
// standalone file becomes a marked-up PDF, and markups read from elsewhere are not saved here. One
// save runs at a time; its answer goes to the status line.
import { useCallback, useRef } from 'react';
import { uiText } from '../core/i18n/i18n';

export interface SaveNowOptions {
  refused(): boolean;
  /** The project's save, answering with the status text; null for a standalone file. */
  saveToProject: (() => Promise<string | null>) | null;
  /** The marked-up PDF of a standalone file; null when its markups come from elsewhere. */
  savePdf: (() => void) | null;
  setStatus(text: string): void;
}

export function useSaveNow(options: SaveNowOptions): () => void {
  const latest = useRef(options);
  latest.current = options;
  const saving = useRef(false);
  return useCallback(() => {
    const { refused, saveToProject, savePdf, setStatus } = latest.current;
    if (refused() || saving.current) return;
    if (!saveToProject) {
      savePdf?.();
      return;
    }
    saving.current = true;
    setStatus(uiText('editor.saving'));
    void saveToProject()
      .then((message) => {
        if (message) setStatus(message);
      })
      .finally(() => {
        saving.current = false;
      });
  }, []);
}
