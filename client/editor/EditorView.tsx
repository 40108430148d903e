// The drawing editor view: open files, the canvas with its doc bar and zoom bar, the sheet list and
// the status line. One store, one file set and one PDF engine per view.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { ReviewStatusRow } from '../core/engine/annotations';
import { loadEngine } from '../core/engine/browser';
import type { Engine } from '../core/engine/engine';
import type { Annotation, Op } from './annotations/annotation';
import { AnnotationStore } from './annotations/annotationStore';
import { MarkupLoader } from './annotations/markupLoader';
import { addAnnotation } from './annotations/addStep';
import { orderAnnotations } from './annotations/ordering';
import { useAnnotations } from './annotations/useAnnotations';
import { DrawingCanvas, type CanvasControls } from './canvas/DrawingCanvas';
import type { ViewInfo } from './canvas/canvasController';
import type { CanvasTool, ToolHost } from './canvas/tool';
import { zoomReadout } from './canvas/viewport';
import { DocBar } from './chrome/DocBar';
import { EmptyState, ErrorState, LoadingState } from './chrome/LoadStates';
import { StatusLine } from './chrome/StatusLine';
import { ZoomBar } from './chrome/ZoomBar';
import { openDocument, type IncomingFile } from './documents/openDocument';
import { PDFiumEngine } from './documents/pdfiumEngine';
import { FileSet, type OpenFile } from './files/fileSet';
import { defaultEditorPlatform, type EditorPlatform } from './platform/editorPlatform';
import { SheetList } from './sheets/SheetList';
import { ThumbnailQueue } from './sheets/thumbnailQueue';
import pdfiumWasmUrl from '@embedpdf/pdfium/pdfium.wasm?url';
import './editor.css';

export interface EditorViewProps {
  platform?: EditorPlatform;
  /** A file to open at start (a project sheet); the empty state shows until it is ready. */
  initialFile?: IncomingFile;
  readOnly?: boolean;
  /** Opening and adding files by hand (standalone use; a project sheet turns it off). */
  allowOpen?: boolean;
  /** The markups of an opened file (its rows, an offline copy or data embedded in the PDF). */
  loadMarkups?: (file: OpenFile) => Promise<readonly Annotation[]>;
  /** The active tool; presses the canvas does not take for panning go to it. */
  tool?: CanvasTool | null;
}

declare global {
  interface Window {
    /** Support handle of the open editor view: its annotations and ops (console use). */
    veridraftEditor?: { annotations(): Annotation[]; applyBatch(ops: Op[]): void };
  }
}

export function EditorView({
  platform: givenPlatform,
  initialFile,
  readOnly = false,
  allowOpen = true,
  loadMarkups,
  tool = null,
}: EditorViewProps) {
  const platform = useMemo(() => givenPlatform ?? defaultEditorPlatform(), [givenPlatform]);
  const store = useMemo(() => new AnnotationStore(), []);
  const queue = useMemo(() => new ThumbnailQueue(), []);
  const markupLoader = useMemo(() => new MarkupLoader(store), [store]);
  const services = useRef<{ pdf: Promise<PDFiumEngine> | null }>({ pdf: null });
  const fileSet = useMemo(
    () =>
      new FileSet((file) =>
        openDocument(file, {
          pdfEngine: () => {
            services.current.pdf ??= (async () => {
              const engine = new PDFiumEngine();
              await engine.init({ wasmUrl: pdfiumWasmUrl });
              return engine;
            })();
            return services.current.pdf;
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
  const { annotations, canUndo, canRedo } = useAnnotations(store);
  const [engine, setEngine] = useState<Engine | null>(null);
  const [reviewStatuses, setReviewStatuses] = useState<ReviewStatusRow[]>([]);
  const [pageIndex, setPageIndex] = useState(0);
  const [status, setStatus] = useState('PDF를 열어 시작하세요');
  const [view, setView] = useState<ViewInfo>({ zoom: 1, fitZoom: 1 });
  const controls = useRef<CanvasControls>(null);
  const busy = useRef(false);

  useEffect(() => {
    let live = true;
    loadEngine().then(
      (loaded) => {
        if (!live) return;
        setEngine(loaded);
        setReviewStatuses(loaded.reviewStatuses());
      },
      (error: unknown) => diagnostics().error('engine', '엔진을 불러오지 못했습니다', { error: String(error) }),
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    window.veridraftEditor = { annotations: () => store.getAll(), applyBatch: (ops) => store.applyBatch(ops) };
    return () => {
      if (window.veridraftEditor?.annotations) delete window.veridraftEditor;
      fileSet.dispose();
      void services.current.pdf?.then((pdf) => pdf.dispose());
      services.current.pdf = null;
    };
  }, [store, fileSet]);

  const active = files.files.find((f) => f.id === files.activeId) ?? null;
  const state = files.state;

  // Each opened file's markups arrive once, as one unrecorded batch.
  useEffect(() => {
    if (!loadMarkups) return;
    for (const file of files.files) {
      if (markupLoader.isLoaded(file.id)) continue;
      void markupLoader.load(file.id, () => loadMarkups(file)).then((failure) => {
        if (failure) setStatus(failure);
      });
    }
  }, [files.files, loadMarkups, markupLoader]);

  useEffect(() => {
    if (state.kind === 'ready') {
      setStatus(`${state.file.fileName} · ${state.file.pageCount}쪽`);
      diagnostics().info('pdf', 'PDF 로드 완료(ready)', { files: files.files.length, activeId: files.activeId });
    } else if (state.kind === 'error') {
      setStatus(`오류: ${state.message}`);
      diagnostics().error('pdf', 'PDF 로드 실패(error)', { error: state.message });
    } else {
      diagnostics().info('pdf', `PDF 상태: ${state.kind}`);
    }
  }, [state, files.files.length, files.activeId]);

  const open = useCallback(
    async (mode: 'load' | 'add', file?: IncomingFile | null) => {
      if (busy.current) return;
      busy.current = true;
      try {
        const picked = file ?? (await platform.openDrawing());
        if (!picked) return;
        setStatus(`${mode === 'load' ? '로딩' : '추가'}: ${picked.name}`);
        if (mode === 'load') {
          for (const f of fileSet.snapshot().files) queue.forgetFile(f.id, f.doc);
          markupLoader.reset();
          store.clearAll();
        }
        const id = mode === 'load' ? await fileSet.loadFile(picked) : await fileSet.addFile(picked);
        if (id) setPageIndex(0);
      } finally {
        busy.current = false;
      }
    },
    [fileSet, platform, queue, store, markupLoader],
  );

  // Until the initial file has been tried, the view shows it loading rather than the empty state.
  const [initialPending, setInitialPending] = useState(Boolean(initialFile));
  useEffect(() => {
    if (!initialFile) return;
    setInitialPending(true);
    void open('load', initialFile).finally(() => setInitialPending(false));
  }, [initialFile, open]);

  const chooseSheet = useCallback(
    (fileId: string, page: number) => {
      fileSet.setActiveFile(fileId);
      setPageIndex(page);
    },
    [fileSet],
  );

  const removeFile = useCallback(
    (fileId: string) => {
      const file = fileSet.snapshot().files.find((f) => f.id === fileId);
      if (file) queue.forgetFile(fileId, file.doc);
      const wasActive = fileSet.snapshot().activeId === fileId;
      markupLoader.forget(fileId);
      fileSet.removeFile(fileId);
      if (wasActive) setPageIndex(0);
    },
    [fileSet, queue, markupLoader],
  );

  const pageCount = active?.pageCount ?? 0;
  const page = Math.min(pageIndex, Math.max(0, pageCount - 1));
  const activeFileAnnotations = useMemo(
    () => (active ? annotations.filter((a) => (a.fileId ?? 'f0') === active.id) : []),
    [annotations, active],
  );
  const pageAnnotations = useMemo(() => {
    const onPage = activeFileAnnotations.filter((a) => a.pageIndex === page);
    return engine ? orderAnnotations(engine, onPage) : onPage;
  }, [activeFileAnnotations, page, engine]);
  const markupsByPage = useMemo(() => {
    const counts = new Map<number, number>();
    for (const a of activeFileAnnotations) counts.set(a.pageIndex, (counts.get(a.pageIndex) ?? 0) + 1);
    return counts;
  }, [activeFileAnnotations]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      if (target && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName))) return;
      if (!(e.ctrlKey || e.metaKey)) return;
      const key = e.key.toLowerCase();
      const command: (() => unknown) | undefined = {
        z: () => (e.shiftKey ? store.redo() : store.undo()),
        y: () => store.redo(),
        '=': () => controls.current?.zoomIn(),
        '+': () => controls.current?.zoomIn(),
        '-': () => controls.current?.zoomOut(),
        _: () => controls.current?.zoomOut(),
        '0': () => controls.current?.zoomReset(),
      }[key];
      if (!command) return;
      e.preventDefault();
      command();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [store]);

  // Tools reach the view through the latest values, without re-creating the host on every change.
  const latest = useRef({ fileId: null as string | null, page: 0, annotations, pageAnnotations });
  latest.current = { fileId: active?.id ?? null, page, annotations, pageAnnotations };
  const toolHost = useMemo<ToolHost>(
    () => ({
      onAnnotationAdd: (annotation) =>
        addAnnotation(store, annotation, {
          activeLayer: null,
          fileId: latest.current.fileId,
          pageIndex: latest.current.page,
          preset: null,
        }),
      getAnnotations: () => latest.current.annotations,
      getSelectableAnnotations: () => latest.current.pageAnnotations,
      onStatusHint: setStatus,
    }),
    [store],
  );

  const showSheets = files.files.length > 1 || pageCount > 1;
  const canOpen = allowOpen && !readOnly;

  return (
    <div className="vd-editor">
      <header className="vd-topbar">
        <span className="vd-mark">베리드래프트</span>
        <div className="vd-actions">
          {readOnly && <span className="vd-readonly">과거 버전 · 읽기 전용</span>}
          {canOpen && (
            <button type="button" className="vd-button" onClick={() => void open('load')}>
              PDF 열기
            </button>
          )}
          {canOpen && active && (
            <button type="button" className="vd-button" onClick={() => void open('add')}>
              PDF 추가
            </button>
          )}
          <button type="button" className="vd-icon" title="실행 취소 (⌘Z)" aria-label="실행 취소 (⌘Z)" disabled={!canUndo} onClick={() => store.undo()}>
            ↶
          </button>
          <button type="button" className="vd-icon" title="다시 실행 (⌘⇧Z)" aria-label="다시 실행 (⌘⇧Z)" disabled={!canRedo} onClick={() => store.redo()}>
            ↷
          </button>
        </div>
      </header>

      <main className="vd-body">
        <div className="vd-canvas-region">
          <DrawingCanvas
            doc={state.kind === 'ready' ? (active?.doc ?? null) : null}
            pageIndex={page}
            annotations={pageAnnotations}
            reviewStatuses={reviewStatuses}
            onViewChange={setView}
            controls={controls}
            tool={tool}
            toolHost={toolHost}
          />
          {state.kind === 'ready' && active && (
            <>
              <DocBar
                fileName={active.fileName}
                page={page}
                pageCount={pageCount}
                onPage={setPageIndex}
                onFit={() => controls.current?.zoomReset()}
              />
              <ZoomBar readout={zoomReadout(view.zoom, view.fitZoom)} controls={controls} />
            </>
          )}
          {(state.kind === 'loading' || (state.kind === 'idle' && initialPending)) && <LoadingState />}
          {state.kind === 'error' && <ErrorState message={state.message} />}
          {state.kind === 'idle' && !initialPending && <EmptyState onOpen={canOpen ? () => void open('load') : null} />}
        </div>
        {showSheets && (
          <SheetList
            files={files.files}
            activeId={files.activeId}
            pageIndex={page}
            totalMarkups={annotations.length}
            markupsByPage={markupsByPage}
            queue={queue}
            canAdd={canOpen}
            onChoose={chooseSheet}
            onRemove={removeFile}
            onAdd={() => void open('add')}
          />
        )}
      </main>

      <StatusLine status={status} markupCount={annotations.length} platformLabel={platform.label} />
    </div>
  );
}
