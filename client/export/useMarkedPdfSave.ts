// The editor's save command for standalone files: busy state, status texts, the platform hand-off.
import { useCallback, useRef, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { useT } from '../core/i18n/i18n';
import type { Annotation } from '../editor/annotations/annotation';
import type { OpenFile } from '../editor/files/fileSet';
import type { ReviewLook } from '../editor/kernels/markupColours';
import type { EditorPlatform } from '../editor/platform/editorPlatform';

export interface SaveInputs {
  platform: EditorPlatform;
  /** The ready active file, or null. */
  file: OpenFile | null;
  /** The active file's markups in drawing order. */
  annotations: () => readonly Annotation[];
  reviewLooks: () => ReadonlyMap<string, ReviewLook>;
  readOnly: boolean;
  setStatus: (text: string) => void;
  /** The file's markups as they went into the saved PDF. */
  onSaved?: (fileId: string, saved: readonly Annotation[]) => void;
}

export function useMarkedPdfSave(inputs: SaveInputs): { saving: boolean; save: () => void } {
  const latest = useRef(inputs);
  latest.current = inputs;
  const translateNow = useT();
  const t = useRef(translateNow);
  t.current = translateNow;
  const running = useRef(false);
  const [saving, setSaving] = useState(false);
  const save = useCallback(() => {
    const { platform, file, readOnly, setStatus } = latest.current;
    if (readOnly || !file || running.current) return;
    running.current = true;
    setSaving(true);
    setStatus(t.current('editor.saving'));
    const list = latest.current.annotations();
    void (async () => {
      try {
        // The PDF writer and its font engine load with the first save, not with the editor.
        const { markedPdfBytes, markedPdfName } = await import('./markedPdfSave');
        const bytes = await markedPdfBytes(file, list, latest.current.reviewLooks());
        // A save dialog the user cancelled wrote nothing: that is not a save.
        if (!(await platform.saveFile(markedPdfName(file.fileName), bytes))) {
          setStatus(t.current('editor.saveCancelled'));
          return;
        }
        latest.current.onSaved?.(file.id, list);
        setStatus(t.current('editor.markedSaved', { platform: platform.label, n: list.length }));
      } catch (error) {
        const message = error instanceof Error ? error.message : String(error);
        diagnostics().error('pdf', '마크업 PDF 저장 실패', { error: message });
        setStatus(t.current('editor.saveFailed', { error: message }));
      } finally {
        running.current = false;
        setSaving(false);
      }
    })();
  }, []);
  return { saving, save };
}
