// The open files of one editor view: the file set with its PDF engine (made on first use, disposed
// with the view), opening, adding, choosing and removing files, and the status texts of each step.
// Closing files whose markups are not saved anywhere asks first.
import pdfiumWasmUrl from '@embedpdf/pdfium/pdfium.wasm?url';
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { loadEngine } from '../../core/engine/browser';
import { useT } from '../../core/i18n/i18n';
import { confirm } from '../../core/ui/confirmService';
import type { MarkupLoader } from '../annotations/markupLoader';
import type { AnnotationStore } from '../annotations/annotationStore';
import { openDocument, type IncomingFile } from '../documents/openDocument';
import { PDFiumEngine } from '../documents/pdfiumEngine';
import type { EditorPlatform } from '../platform/editorPlatform';
import type { ThumbnailQueue } from '../sheets/thumbnailQueue';
import { FileSet } from './fileSet';
import type { UnsavedMarkups } from './unsavedMarkups';

export interface EditorFilesOptions {
  store: AnnotationStore;
  markupLoader: MarkupLoader;
  unsaved: UnsavedMarkups;
  queue: ThumbnailQueue;
  platform: EditorPlatform;
  /** A file to open at start; until it has been tried the view shows it loading. */
  initialFile?: IncomingFile;
  setStatus(text: string): void;
  setPageIndex(page: number): void;
}

export function useEditorFiles({ store, markupLoader, unsaved, queue, platform, initialFile, setStatus, setPageIndex }: EditorFilesOptions) {
  const t = useT();
  const pdf = useRef<Promise<PDFiumEngine> | null>(null);
  const fileSet = useMemo(
    () =>
      new FileSet((file) =>
        openDocument(file, {
          pdfEngine: () => {
            pdf.current ??= (async () => {
              const engine = new PDFiumEngine();
              await engine.init({ wasmUrl: pdfiumWasmUrl });
              return engine;
            })();
            return pdf.current;
          },
          engine: loadEngine,
        }),
      ),
    [],
  );
  const files = useSyncExternalStore(
    (listener) => fileSet.subscribe(listener),
    () => fileSet.snapshot(),
  );
  useEffect(
    () => () => {
      fileSet.dispose();
      void pdf.current?.then((engine) => engine.dispose());
      pdf.current = null;
    },
    [fileSet],
  );

  const state = files.state;
  useEffect(() => {
    if (state.kind === 'ready') {
      setStatus(t('editor.fileReady', { name: state.file.fileName, n: state.file.pageCount }));
      diagnostics().info('pdf', 'PDF 로드 완료(ready)', { files: files.files.length, activeId: files.activeId });
    } else if (state.kind === 'error') {
      setStatus(t('editor.errorStatus', { message: state.message }));
      diagnostics().error('pdf', 'PDF 로드 실패(error)', { error: state.message });
    } else {
      diagnostics().info('pdf', `PDF 상태: ${state.kind}`);
    }
  }, [state, files.files.length, files.activeId, setStatus, t]);

  const busy = useRef(false);
  const open = useCallback(
    async (mode: 'load' | 'add', file?: IncomingFile | null) => {
      if (busy.current) return;
      busy.current = true;
      try {
        // Replacing the open files closes their markups: unsaved ones are not dropped unasked.
        const all = store.getAll();
        if (mode === 'load' && fileSet.snapshot().files.some((f) => unsaved.unsaved(f.id, all))) {
          const ok = await confirm({ title: t('editor.unsavedTitle'), message: t('editor.unsavedOnOpen'), confirmLabel: t('editor.openAnyway'), danger: true });
          if (!ok) return;
        }
        const picked = file ?? (await platform.openDrawing());
        if (!picked) return;
        setStatus(t(mode === 'load' ? 'editor.loadingFile' : 'editor.addingFile', { name: picked.name }));
        const id =
          mode === 'load'
            ? await fileSet.loadFile(picked, (closing) => {
                for (const f of closing) queue.forgetFile(f.id, f.doc);
                markupLoader.reset();
                unsaved.reset();
                store.clearAll();
              })
            : await fileSet.addFile(picked);
        if (id) setPageIndex(0);
        else if (mode === 'load' && fileSet.snapshot().state.kind === 'ready') setStatus(t('editor.openFailed', { error: fileSet.lastFailure ?? '' }));
      } finally {
        busy.current = false;
      }
    },
    [fileSet, platform, queue, store, markupLoader, unsaved, setStatus, setPageIndex, t],
  );

  const [initialPending, setInitialPending] = useState(Boolean(initialFile));
  // `open` changes with the language; the file given at start is opened once, not again on a switch.
  const openedInitial = useRef<IncomingFile | null>(null);
  useEffect(() => {
    if (!initialFile || openedInitial.current === initialFile) return;
    openedInitial.current = initialFile;
    setInitialPending(true);
    void open('load', initialFile).finally(() => setInitialPending(false));
  }, [initialFile, open]);

  const chooseSheet = useCallback(
    (fileId: string, page: number) => {
      fileSet.setActiveFile(fileId);
      setPageIndex(page);
    },
    [fileSet, setPageIndex],
  );

  const removeFile = useCallback(
    async (fileId: string) => {
      const file = fileSet.snapshot().files.find((f) => f.id === fileId);
      if (!file) return;
      const all = store.getAll();
      const ofFile = all.filter((a) => (a.fileId ?? 'f0') === fileId);
      if (unsaved.unsaved(fileId, all)) {
        const message = t('editor.unsavedOnRemove', { name: file.fileName, n: ofFile.length });
        if (!(await confirm({ title: t('editor.unsavedTitle'), message, confirmLabel: t('editor.removeAnyway'), danger: true }))) return;
      }
      queue.forgetFile(fileId, file.doc);
      const wasActive = fileSet.snapshot().activeId === fileId;
      markupLoader.forget(fileId);
      unsaved.forget(fileId);
      // The file's markups leave with it, from the store, the counts and the undo history.
      store.discard(ofFile.map((a) => a.id));
      fileSet.removeFile(fileId);
      if (wasActive) setPageIndex(0);
    },
    [fileSet, queue, markupLoader, unsaved, store, setPageIndex, t],
  );

  return { fileSet, files, open, chooseSheet, removeFile, initialPending };
}
