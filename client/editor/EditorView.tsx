// The drawing editor view: open files, the canvas with its doc bar and zoom bar, the sheet list and
// the status line. One store, one file set and one PDF engine per view.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { ReviewStatusRow } from '../core/engine/annotations';
import { loadEngine } from '../core/engine/browser';
import type { Engine } from '../core/engine/engine';
import { pageKey, type Annotation, type Op, type Point, type ReviewStatus } from './annotations/annotation';
import { moveMany } from './annotations/editorActions';
import { AnnotationStore } from './annotations/annotationStore';
import { MarkupLoader, type LoadOutcome } from './annotations/markupLoader';
import { addAnnotation } from './annotations/addStep';
import { orderAnnotations } from './annotations/ordering';
import { useAnnotations } from './annotations/useAnnotations';
import { DrawingCanvas, type CanvasControls } from './canvas/DrawingCanvas';
import type { ViewInfo } from './canvas/canvasController';
import type { CanvasTool, ToolHost } from './canvas/tool';
import { fontFamily } from './canvas/drawAnnotations';
import { engineContentSnapper } from './canvas/contentSnapper';
import { readContentSnap, writeContentSnap } from './platform/contentSnapPref';
import { ToolRail } from './chrome/ToolRail';
import {
  copyRecords,
  deleteSelection,
  duplicate,
  editText,
  paste,
  restack,
  setCalloutBox,
  setCalloutTip,
  setStyle,
} from './editing/markupEdits';
import { ContextMenu, type MenuEntry } from './chrome/ContextMenu';
import { emptyCanvasMenu, markupMenu } from './chrome/canvasMenus';
import { PropertiesPanel } from './chrome/PropertiesPanel';
import { ShortcutList } from './chrome/ShortcutList';
import { HIT_TOLERANCE_PX, hitTest } from './kernels/hitTest';
import { screenToPage } from './canvas/viewport';
import { isOwn, mayChange, type EditSession } from '../core/projects/capabilities';
import { FOREIGN_EDIT_REFUSED, FOREIGN_TEXT_REFUSED } from './editing/foreignMarkupMessages';
import type { LiveEditorLink } from './live/liveLink';
import { shortcutFor } from './kernels/shortcuts';
import { recentToolAt, withRecentTool } from './kernels/recentTools';
import { InlineTextEditor, type InlineTextRequest } from './text/InlineTextEditor';
import { calloutAnnotation, textAnnotation } from './tools/textRecords';
import { TOOL_LETTERS, createToolSet, isEditingTool, toolByLetter, type ToolName } from './tools/toolCatalog';
import { zoomReadout } from './canvas/viewport';
import { DocBar } from './chrome/DocBar';
import { EmptyState, ErrorState, LoadingState } from './chrome/LoadStates';
import { StatusLine } from './chrome/StatusLine';
import { ZoomBar } from './chrome/ZoomBar';
import { openDocument, type IncomingFile } from './documents/openDocument';
import { PDFiumEngine } from './documents/pdfiumEngine';
import { FileSet, type OpenFile } from './files/fileSet';
import { UnsavedMarkups } from './files/unsavedMarkups';
import { confirm } from '../core/ui/confirmService';
import { useT } from '../core/i18n/i18n';
import { defaultEditorPlatform, platformStatusLabel, type EditorPlatform } from './platform/editorPlatform';
import { SheetList } from './sheets/SheetList';
import { ThumbnailQueue } from './sheets/thumbnailQueue';
import { MeasureBottomDock, MeasureCanvasPanels, MeasureHeaderControls } from '../measure/MeasurePanels';
import type { SheetCalibrations } from '../measure/calibration/sheetCalibrations';
import { useMeasure } from '../measure/useMeasure';
import { boundingCentre } from '../measure/takeoff/rowCentre';
import pdfiumWasmUrl from '@embedpdf/pdfium/pdfium.wasm?url';
import { embeddedMarkups } from '../measure/pdf/embeddedMarkups';
import { useMarkedPdfSave } from '../measure/pdf/useMarkedPdfSave';
import type { EditorPersistence } from '../sync/editorPersistence';
import { SaveBadge } from '../sync/SaveBadge';
import { useMarkupSync, type OwnerEditKind } from '../sync/useMarkupSync';
import './editor.css';

export interface EditorViewProps {
  platform?: EditorPlatform;
  /** A file to open at start (a project sheet); the empty state shows until it is ready. */
  initialFile?: IncomingFile;
  readOnly?: boolean;
  /** Why the view is read-only: a past version (the default) or a role that may not edit. */
  readOnlyReason?: 'version' | 'role';
  /** Opening and adding files by hand (standalone use; a project sheet turns it off). */
  allowOpen?: boolean;
  /** The markups of an opened file (its rows, an offline copy or data embedded in the PDF). */
  loadMarkups?: (file: OpenFile) => Promise<readonly Annotation[]>;
  /** A tool that replaces the rail's (tests and embedding); presses the canvas does not pan go to it. */
  tool?: CanvasTool | null;
  /** The signed-in member and role in the sheet's project; none in the standalone editor. */
  session?: EditSession | null;
  /** Where a project sheet stores its page calibrations; without it they live in the view only. */
  sheetCalibrations?: SheetCalibrations | null;
  /** A live session on the sheet: other members' markups shown (not stored), pointer and changes shared. */
  live?: LiveEditorLink | null;
  /** Where a project sheet's markups are saved; without it changes stay in memory. */
  persistence?: EditorPersistence | null;
  /** A markup to select and show (its page, centred) once it has loaded. */
  focusMarkupId?: string | null;
}

declare global {
  interface Window {
    /** Support handle of the open editor view: its annotations and ops (console use). */
    veridraftEditor?: { annotations(): Annotation[]; applyBatch(ops: Op[]): void; selection(): string[]; shown?(): readonly Annotation[] };
  }
}

export function EditorView({
  platform: givenPlatform,
  initialFile,
  readOnly = false,
  readOnlyReason = 'version',
  allowOpen = true,
  loadMarkups,
  tool = null,
  session = null,
  sheetCalibrations = null,
  live = null,
  persistence = null,
  focusMarkupId = null,
}: EditorViewProps) {
  const t = useT();
  const platform = useMemo(() => givenPlatform ?? defaultEditorPlatform(), [givenPlatform]);
  const store = useMemo(() => new AnnotationStore(), []);
  const queue = useMemo(() => new ThumbnailQueue(), []);
  const loadOutcome = useRef<(outcome: LoadOutcome) => void>(() => {});
  const markupLoader = useMemo(() => new MarkupLoader(store, { onOutcome: (outcome) => loadOutcome.current(outcome) }), [store]);
  const unsaved = useMemo(() => new UnsavedMarkups(), []);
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
  const [toolName, setToolName] = useState<ToolName>('select');
  const [selection, setSelection] = useState<ReadonlySet<string>>(() => new Set());
  const startCalibrating = useRef<() => void>(() => {});
  const latestSelection = useRef(selection);
  latestSelection.current = selection;
  const clipboard = useRef<Annotation[]>([]);
  const latestShown = useRef<readonly Annotation[]>([]);
  const [textRequest, setTextRequest] = useState<InlineTextRequest | null>(null);
  const [showShortcuts, setShowShortcuts] = useState(false);
  const [menu, setMenu] = useState<{ at: Point; entries: MenuEntry[] } | null>(null);
  const [contentSnap, setContentSnap] = useState(readContentSnap);
  const contentSnapOn = useRef(contentSnap);
  contentSnapOn.current = contentSnap;
  const contentSnapper = useMemo(() => (engine ? engineContentSnapper(engine) : null), [engine]);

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
    window.veridraftEditor = {
      annotations: () => store.getAll(),
      applyBatch: (ops) => store.applyBatch(ops),
      selection: () => [...latestSelection.current],
      shown: () => latestShown.current,
    };
    return () => {
      if (window.veridraftEditor?.annotations) delete window.veridraftEditor;
      markupLoader.dispose();
      fileSet.dispose();
      void services.current.pdf?.then((pdf) => pdf.dispose());
      services.current.pdf = null;
    };
  }, [store, fileSet, markupLoader]);

  const active = files.files.find((f) => f.id === files.activeId) ?? null;
  const state = files.state;
  const sync = useMarkupSync({ store, annotations, persistence, session, fileId: active?.id ?? null, readOnly, setStatus });
  // A read-only view refuses every change where it starts, so nothing looks done that is not saved.
  const readOnlyText = readOnly ? t(readOnlyReason === 'role' ? 'editor.readOnlyRole' : 'editor.readOnlyPast') : null;
  const readOnlyRef = useRef(readOnlyText);
  readOnlyRef.current = readOnlyText;
  const refused = useCallback((): boolean => {
    if (!readOnlyRef.current) return false;
    setStatus(readOnlyRef.current);
    return true;
  }, []);
  const shown = useMemo(
    () => (live && active ? live.merge(annotations, active.id, sync.ownerEdited) : annotations),
    [live, annotations, active, sync.ownerEdited],
  );
  latestShown.current = shown;
  const latestSession = useRef(session);
  latestSession.current = session;
  // Other members' live markups are shown but not held in the store; an edit the user may make
  // (any review, or an owner's change) first takes the shown record in, unrecorded.
  const adopt = useCallback(
    (ids: readonly string[], forReview = false) => {
      const missing = ids.filter((id) => !store.getById(id));
      if (missing.length === 0) return;
      const byId = new Map(latestShown.current.map((a) => [a.id, a]));
      const ops: Op[] = [];
      for (const id of missing) {
        const found = byId.get(id);
        if (found && (forReview || mayChange(found, latestSession.current))) ops.push({ op: 'add', annotation: found });
      }
      store.applyBatch(ops, { record: false });
    },
    [store],
  );
  const reviewMarkups = useCallback(
    (ids: readonly string[], status: ReviewStatus) => {
      if (refused()) return;
      adopt(ids, true);
      sync.setReview(ids, status);
    },
    [refused, adopt, sync.setReview],
  );
  const deleteMarkups = useRef<(ids: readonly string[]) => void>(() => {});

  // Each opened file's markups arrive once, as one unrecorded batch; a standalone PDF brings its own.
  // A failed load is retried; until it succeeds nothing of that file is saved, and the user is told.
  const markupSource = loadMarkups ?? embeddedMarkups;
  loadOutcome.current = (outcome) => {
    if (outcome.kind === 'loaded') {
      unsaved.mark(outcome.fileId, outcome.records);
      sync.loaded(outcome.fileId, outcome.records);
      return;
    }
    diagnostics().warn('markup', '마크업 불러오기 실패 — 다시 시도', { file: outcome.fileId, error: outcome.error, retryInMs: outcome.retryInMs });
    setStatus(t('editor.markupLoadRetry', { error: outcome.error, s: Math.round(outcome.retryInMs / 1000) }));
  };
  useEffect(() => {
    for (const file of files.files) markupLoader.want(file.id, () => markupSource(file));
  }, [files.files, markupSource, markupLoader]);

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
        // Replacing the open files closes their markups: unsaved ones are not dropped unasked.
        const all = store.getAll();
        if (mode === 'load' && fileSet.snapshot().files.some((f) => unsaved.unsaved(f.id, all))) {
          const ok = await confirm({ title: t('editor.unsavedTitle'), message: t('editor.unsavedOnOpen'), confirmLabel: t('editor.openAnyway'), danger: true });
          if (!ok) return;
        }
        const picked = file ?? (await platform.openDrawing());
        if (!picked) return;
        setStatus(`${mode === 'load' ? '로딩' : '추가'}: ${picked.name}`);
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
    [fileSet, platform, queue, store, markupLoader, unsaved, t],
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
    [fileSet, queue, markupLoader, unsaved, store, t],
  );

  const pageCount = active?.pageCount ?? 0;
  const page = Math.min(pageIndex, Math.max(0, pageCount - 1));
  const shownPage = useRef(page);
  shownPage.current = page;
  /** Shows a file's page and centres the view on a page point. */
  const reveal = useCallback(
    (fileId: string, pageIndexToShow: number, at: Point) => {
      if (fileId !== fileSet.snapshot().activeId || pageIndexToShow !== shownPage.current) chooseSheet(fileId, pageIndexToShow);
      // After React has handed the canvas its (possibly new) page.
      setTimeout(() => controls.current?.centreOn(at), 0);
    },
    [fileSet, chooseSheet],
  );
  // A markup asked for from outside ("도면에서 보기") is selected and shown once, when it has arrived.
  const focusedMarkup = useRef<string | null>(null);
  useEffect(() => {
    if (!focusMarkupId || focusedMarkup.current === focusMarkupId || state.kind !== 'ready') return;
    const target = shown.find((a) => a.id === focusMarkupId);
    if (!target) return;
    focusedMarkup.current = focusMarkupId;
    setSelection(new Set([target.id]));
    const centre = boundingCentre(target);
    if (centre) reveal(target.fileId ?? 'f0', target.pageIndex, centre);
  }, [focusMarkupId, shown, state.kind, reveal]);
  const measure = useMeasure({
    engine,
    store,
    annotations: shown,
    fileId: active?.id ?? null,
    fileName: active?.fileName ?? null,
    page,
    loaded: state.kind === 'ready',
    readOnly,
    readOnlyText,
    session,
    adopt,
    onEdited: (ids) => latest.current.sync.edited(ids, 'edit'),
    selection,
    sheetCalibrations,
    markupActions: persistence ? { ...sync.listActions, setReview: reviewMarkups, remove: (ids) => deleteMarkups.current(ids) } : null,
    setStatus,
    startCalibrating: () => startCalibrating.current(),
    select: (ids) => setSelection(new Set(ids)),
    reveal,
  });
  const tools = useMemo(() => createToolSet(measure.toolHost), [measure.toolHost]);
  measure.bindCalibrateReset(() => tools.calibrate.reset());
  tools.symbolStamp.pdfPointsPerMm = () => measure.calibration?.pdfPointsPerMm ?? null;
  const activeFileAnnotations = useMemo(
    () => (active ? shown.filter((a) => (a.fileId ?? 'f0') === active.id) : []),
    [shown, active],
  );
  // Reported on store changes only: the link itself changes with every live update.
  const liveLink = useRef(live);
  liveLink.current = live;
  const hasLive = live !== null;
  useEffect(() => {
    if (!hasLive || !active) return;
    liveLink.current?.onOwnMarkups(annotations.filter((a) => (a.fileId ?? 'f0') === active.id && isOwn(a, session)));
  }, [hasLive, annotations, active, session]);
  const pageAnnotations = useMemo(() => {
    const onPage = activeFileAnnotations.filter((a) => a.pageIndex === page);
    return engine ? orderAnnotations(engine, onPage) : onPage;
  }, [activeFileAnnotations, page, engine]);
  const markupsByPage = useMemo(() => {
    const counts = new Map<number, number>();
    for (const a of activeFileAnnotations) counts.set(a.pageIndex, (counts.get(a.pageIndex) ?? 0) + 1);
    return counts;
  }, [activeFileAnnotations]);

  // Ids that left the store leave the selection.
  useEffect(() => {
    setSelection((current) => {
      const kept = [...current].filter((id) => store.getById(id));
      return kept.length === current.size ? current : new Set(kept);
    });
  }, [annotations, store]);

  // Tools and commands reach the view through the latest values, without re-creating the host.
  const reviewLooks = useMemo(() => new Map(reviewStatuses.map((row) => [row.value, row])), [reviewStatuses]);
  const latest = useRef({ fileId: null as string | null, page: 0, annotations, pageAnnotations, session, reviewLooks, sync });
  latest.current = { fileId: active?.id ?? null, page, annotations, pageAnnotations, session, reviewLooks, sync };
  const markedSave = useMarkedPdfSave({
    platform,
    file: state.kind === 'ready' ? active : null,
    annotations: () => (engine ? orderAnnotations(engine, activeFileAnnotations) : activeFileAnnotations),
    reviewLooks: () => latest.current.reviewLooks,
    readOnly,
    setStatus,
    onSaved: (fileId, saved) => unsaved.mark(fileId, saved),
  });
  const selectedMarkups = useMemo(() => pageAnnotations.filter((a) => selection.has(a.id)), [pageAnnotations, selection]);

  const select = useCallback((ids: readonly string[], additive: boolean) => {
    setSelection((current) => (additive ? new Set([...current, ...ids]) : new Set(ids)));
  }, []);

  const addFromTool = useCallback(
    (annotation: Annotation) => {
      if (refused()) return;
      addAnnotation(store, annotation, {
        activeLayer: null,
        fileId: latest.current.fileId,
        pageIndex: latest.current.page,
        preset: null,
      });
    },
    [store, refused],
  );

  const toolHost = useMemo<ToolHost>(
    () => ({
      onAnnotationAdd: addFromTool,
      onAnnotationsMove: (ids, dx, dy) => {
        if (refused()) return;
        adopt(ids);
        // A change to another member's markup that cannot be saved is refused, not faked.
        const movable = ids.filter((id) => {
          const found = store.getById(id);
          return found !== undefined && mayChange(found, latest.current.session);
        });
        if (movable.length < ids.length) setStatus(FOREIGN_EDIT_REFUSED);
        moveMany(store, movable, dx, dy);
        latest.current.sync.edited(movable, 'move');
      },
      onSelect: select,
      getSelectedIds: () => latestSelection.current,
      getAnnotations: () => latest.current.annotations,
      getSelectableAnnotations: () => latest.current.pageAnnotations,
      getReviewLooks: () => latest.current.reviewLooks,
      onTextInput: (client, at, fontSize) =>
        setTextRequest({
          client,
          fontSize,
          onCommit: (text) => {
            setTextRequest(null);
            addFromTool(textAnnotation(text, at, fontSize, null));
            setStatus('텍스트를 추가했습니다');
          },
          onCancel: () => setTextRequest(null),
        }),
      onCalloutInput: (client, tip, topLeft, bottomRight, fontSize, zoom) =>
        setTextRequest({
          client,
          fontSize,
          onCommit: (text, width) => {
            setTextRequest(null);
            addFromTool(calloutAnnotation(text, width, { tip, topLeft, bottomRight, fontSize, zoom }, null, measureText));
            setStatus('말풍선을 추가했습니다');
          },
          onCancel: () => setTextRequest(null),
        }),
      onUpdateCalloutTip: (id, tip) => {
        if (refused()) return;
        adopt([id]);
        reportEdit(setCalloutTip(store, id, tip, latest.current.session), 'edit');
      },
      onUpdateCalloutBox: (id, tl, br) => {
        if (refused()) return;
        adopt([id]);
        reportEdit(setCalloutBox(store, id, tl, br, latest.current.session), 'edit');
      },
      getStylePreset: () => null,
      contentSnapEnabled: () => contentSnapOn.current,
      onStatusHint: setStatus,
    }),
    [store, select, addFromTool, refused, adopt],
  );

  function report(message: string | null): void {
    if (message) setStatus(message);
  }

  function reportEdit(result: { message: string | null; ids: string[] }, kind: OwnerEditKind): void {
    report(result.message);
    latest.current.sync.edited(result.ids, kind);
  }

  const [recentTools, setRecentTools] = useState<readonly ToolName[]>([]);
  const activateTool = useCallback(
    (name: ToolName) => {
      if (isEditingTool(name) && refused()) return;
      tools.get(name).reset();
      setToolName(name);
      if (name !== 'select' && name !== 'pan') setRecentTools((recent) => withRecentTool(recent, name));
    },
    [refused, tools],
  );

  // Save now: a project sheet writes its markups to the project, a standalone file becomes a PDF.
  const saving = useRef(false);
  const saveNow = useCallback(() => {
    if (refused() || saving.current) return;
    if (!persistence) {
      if (!loadMarkups) markedSave.save();
      return;
    }
    saving.current = true;
    setStatus(t('editor.saving'));
    void latest.current.sync.saveNow().then((message) => {
      saving.current = false;
      if (message) setStatus(message);
    });
  }, [refused, persistence, loadMarkups, markedSave.save, t]);
  startCalibrating.current = () => activateTool('calibrate');

  const selectAll = useCallback(() => {
    // Only what the user can see and change: hidden or locked layers stay out of a following Delete.
    setSelection(new Set(latest.current.pageAnnotations.filter((a) => a.status !== 'rejected').map((a) => a.id)));
  }, []);

  const commands = useMemo(
    () => ({
      delete: (ids: string[] = [...latestSelection.current]) => {
        if (ids.length === 0) return false;
        if (refused()) return true;
        adopt(ids);
        const result = deleteSelection(store, ids, latest.current.session);
        report(result.message);
        if (result.ids.length > 0) setSelection((current) => new Set([...current].filter((id) => !result.ids.includes(id))));
        latest.current.sync.deleted(result.ids);
        liveLink.current?.onDeleted(result.ids);
        return true;
      },
      duplicate: () => {
        if (refused()) return;
        const result = duplicate(store, [...latestSelection.current]);
        if (result.ids.length > 0) setSelection(new Set(result.ids));
        report(result.message);
      },
      copy: () => {
        const ids = [...latestSelection.current];
        if (ids.length === 0) return false;
        clipboard.current = copyRecords(store, ids);
        setStatus(`${clipboard.current.length}개 마크업 복사됨`);
        return true;
      },
      paste: () => {
        const fileId = latest.current.fileId;
        if (clipboard.current.length === 0 || !fileId) return false;
        if (refused()) return true;
        const result = paste(store, clipboard.current, fileId, latest.current.page, pageKey(fileId, latest.current.page));
        setSelection(new Set(result.ids));
        report(result.message);
        return true;
      },
      restack: (direction: 'front' | 'back') => {
        const ids = [...latestSelection.current];
        if (ids.length === 0 || refused()) return;
        adopt(ids);
        reportEdit(restack(store, latest.current.pageAnnotations, ids, direction, latest.current.session), 'restack');
      },
      editText: (id: string, client: Point) => {
        const found = latestShown.current.find((a) => a.id === id);
        if (!found || (found.type !== 'text' && found.type !== 'callout')) return;
        if (refused()) return;
        if (!mayChange(found, latest.current.session)) {
          setStatus(FOREIGN_TEXT_REFUSED);
          return;
        }
        setTextRequest({
          client,
          fontSize: found.style.fontSize ?? 14,
          initial: found.label ?? '',
          onCommit: (text) => {
            setTextRequest(null);
            adopt([id]);
            reportEdit(editText(store, id, text), 'text');
          },
          onCancel: () => setTextRequest(null),
        });
      },
    }),
    [store, refused, adopt],
  );

  deleteMarkups.current = (ids) => void commands.delete([...ids]);

  const escape = useCallback(() => {
    controls.current?.resetTool();
    if (menu) {
      setMenu(null);
      return;
    }
    if (textRequest) {
      setTextRequest(null);
      return;
    }
    setSelection(new Set());
  }, [textRequest, menu]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      const inTextField = Boolean(target && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName)));
      const command = shortcutFor({ key: e.key, code: e.code, ctrlKey: e.ctrlKey, metaKey: e.metaKey, shiftKey: e.shiftKey, altKey: e.altKey, inTextField }, TOOL_LETTERS);
      if (!command) return;
      // Copy and paste keep the system's behaviour when there is nothing to copy or paste.
      let handled = true;
      switch (command.kind) {
        case 'escape':
          if (inTextField) return;
          escape();
          break;
        case 'undo':
          if (store.undo()) setStatus('실행 취소');
          break;
        case 'redo':
          if (store.redo()) setStatus('다시 실행');
          break;
        case 'selectAll':
          selectAll();
          break;
        case 'copy':
          handled = commands.copy();
          break;
        case 'paste':
          handled = commands.paste();
          break;
        case 'zoomIn':
          controls.current?.zoomIn();
          break;
        case 'zoomOut':
          controls.current?.zoomOut();
          break;
        case 'fit':
          controls.current?.zoomReset();
          break;
        case 'delete':
          handled = commands.delete();
          break;
        case 'front':
        case 'back':
          commands.restack(command.kind);
          break;
        case 'tool': {
          const entry = toolByLetter(command.letter);
          if (entry) activateTool(entry.name);
          break;
        }
        case 'save':
          saveNow();
          break;
        case 'recentTool': {
          const name = recentToolAt(recentTools, command.index);
          if (name) activateTool(name);
          else setStatus(t('editor.noRecentTool', { n: command.index }));
          break;
        }
      }
      if (handled) e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [store, commands, escape, selectAll, activateTool, saveNow, recentTools, t]);

  const onDoubleClick = useCallback(
    (e: React.MouseEvent<HTMLDivElement>) => {
      if (toolName !== 'select') return;
      const [id] = latestSelection.current;
      if (latestSelection.current.size === 1 && id) commands.editText(id, { x: e.clientX, y: e.clientY });
    },
    [toolName, commands],
  );

  const canvasTool = tool ?? tools.get(toolName);

  const onContextMenu = useCallback(
    (e: React.MouseEvent<HTMLDivElement>) => {
      const rect = controls.current?.canvasRect();
      if (!rect || !(e.target instanceof HTMLCanvasElement)) return;
      e.preventDefault();
      const vp = controls.current!.viewport();
      const pagePoint = screenToPage(vp, { x: e.clientX - rect.left, y: e.clientY - rect.top });
      const [hit] = hitTest(latest.current.pageAnnotations, pagePoint, HIT_TOLERANCE_PX / vp.zoom, latest.current.reviewLooks);
      const at = { x: e.clientX, y: e.clientY };
      if (!hit) {
        const state = {
          hasMarkups: latest.current.pageAnnotations.length > 0,
          hasSelection: latestSelection.current.size > 0,
          hasClipboard: clipboard.current.length > 0,
        };
        const entries = emptyCanvasMenu(state, {
          selectAll,
          clearSelection: () => setSelection(new Set()),
          paste: () => void commands.paste(),
          tool: activateTool,
        });
        setMenu({ at, entries });
        return;
      }
      const targets = latestSelection.current.has(hit) ? [...latestSelection.current] : [hit];
      if (!latestSelection.current.has(hit)) setSelection(new Set([hit]));
      const single = targets.length === 1 ? store.getById(targets[0]!) : undefined;
      const entries = markupMenu(targets.length, single?.type === 'text' || single?.type === 'callout', {
        editText: () => commands.editText(targets[0]!, at),
        delete: () => void commands.delete(targets),
        duplicate: () => {
          if (!refused()) report(duplicateAndSelect(targets));
        },
        copy: () => {
          clipboard.current = copyRecords(store, targets);
          setStatus(`${clipboard.current.length}개 마크업 복사됨`);
        },
        restack: (direction) => {
          if (refused()) return;
          adopt(targets);
          reportEdit(restack(store, latest.current.pageAnnotations, targets, direction, latest.current.session), 'restack');
        },
        review: (value) => reviewMarkups(targets, value),
        reviewLabel: (value) => reviewStatuses.find((r) => r.value === value)?.label ?? value,
        tool: activateTool,
      });
      setMenu({ at, entries });
    },
    [activateTool, commands, reviewStatuses, selectAll, store, refused, adopt, reviewMarkups],
  );

  function duplicateAndSelect(ids: string[]): string | null {
    const result = duplicate(store, ids);
    if (result.ids.length > 0) setSelection(new Set(result.ids));
    return result.message;
  }

  const showSheets = files.files.length > 1 || pageCount > 1;
  const canOpen = allowOpen && !readOnly;

  return (
    <div className="vd-editor">
      <header className="vd-topbar">
        <span className="vd-mark">베리드래프트</span>
        <div className="vd-actions">
          {readOnly && <span className="vd-readonly">{t(readOnlyReason === 'role' ? 'editor.readOnlyBadge' : 'editor.readOnlyPast')}</span>}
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
          <MeasureHeaderControls measure={measure} />
          <button type="button" className="vd-button" aria-pressed={showShortcuts} onClick={() => setShowShortcuts((open) => !open)}>
            단축키
          </button>
          <button type="button" className="vd-icon" title="실행 취소 (⌘Z)" aria-label="실행 취소 (⌘Z)" disabled={!canUndo} onClick={() => store.undo() && setStatus('실행 취소')}>
            ↶
          </button>
          <button type="button" className="vd-icon" title="다시 실행 (⌘⇧Z)" aria-label="다시 실행 (⌘⇧Z)" disabled={!canRedo} onClick={() => store.redo() && setStatus('다시 실행')}>
            ↷
          </button>
          {!loadMarkups && !readOnly && (
            <button type="button" className="vd-button" disabled={!active || state.kind !== 'ready' || markedSave.saving} onClick={markedSave.save}>
              {markedSave.saving ? '저장 중...' : '저장'}
            </button>
          )}
        </div>
      </header>

      <main className="vd-body">
        {!tool && (
          <ToolRail
            active={toolName}
            onChoose={activateTool}
            onSymbol={(symbol) => {
              activateTool('symbol-stamp');
              tools.symbolStamp.arm(symbol, { onStatusHint: setStatus });
            }}
          />
        )}
        <div
          className="vd-canvas-region"
          onDoubleClick={onDoubleClick}
          onContextMenu={onContextMenu}
          onPointerMove={(e) => {
            const rect = live ? controls.current?.canvasRect() : null;
            if (!live || !rect || state.kind !== 'ready') return;
            const at = screenToPage(controls.current!.viewport(), { x: e.clientX - rect.left, y: e.clientY - rect.top });
            live.onPointer(at.x, at.y, page);
          }}
        >
          <DrawingCanvas
            doc={state.kind === 'ready' ? (active?.doc ?? null) : null}
            pageIndex={page}
            annotations={pageAnnotations}
            reviewStatuses={reviewStatuses}
            onViewChange={setView}
            controls={controls}
            tool={canvasTool}
            toolHost={toolHost}
            selection={selection}
            panTool={canvasTool.name === 'pan'}
            contentSnapper={contentSnapper}
          />
          {state.kind === 'ready' && active && (
            <>
              <DocBar
                fileName={active.fileName}
                page={page}
                pageCount={pageCount}
                onPage={setPageIndex}
                onFit={() => controls.current?.zoomReset()}
                contentSnap={contentSnap}
                onContentSnap={(on) => {
                  setContentSnap(on);
                  writeContentSnap(on);
                }}
              >
                {sync.saveStatus && <SaveBadge status={sync.saveStatus} onRetry={sync.retry} />}
              </DocBar>
              <ZoomBar readout={zoomReadout(view.zoom, view.fitZoom)} controls={controls} />
            </>
          )}
          {(state.kind === 'loading' || (state.kind === 'idle' && initialPending)) && <LoadingState />}
          {showShortcuts && <ShortcutList onClose={() => setShowShortcuts(false)} />}
          {selectedMarkups.length > 0 && (
            <PropertiesPanel
              selected={selectedMarkups}
              readOnly={readOnly}
              onStyle={(style) => {
                if (refused()) return;
                const ids = selectedMarkups.map((a) => a.id);
                adopt(ids);
                reportEdit(setStyle(store, ids, style, latest.current.session), 'edit');
              }}
            />
          )}
          <MeasureCanvasPanels measure={measure} toolName={toolName} reviewStatuses={reviewStatuses} saveFile={platform.saveFile} />
          {live && state.kind === 'ready' && live.layer({ viewport: () => controls.current!.viewport(), canvasRect: () => controls.current?.canvasRect() ?? null, pageIndex: page })}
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
            onRemove={(id) => void removeFile(id)}
            onAdd={() => void open('add')}
          />
        )}
      </main>
      <MeasureBottomDock measure={measure} reviewStatuses={reviewStatuses} saveFile={platform.saveFile} />

      {textRequest && <InlineTextEditor request={textRequest} />}
      {menu && <ContextMenu at={menu.at} entries={menu.entries} onClose={() => setMenu(null)} />}
      <StatusLine status={status} scale={{ text: measure.scale.status, calibrated: measure.scale.calibrated }} markupCount={annotations.length} platformLabel={platformStatusLabel(platform, t('platform.touch'))} />
    </div>
  );
}

let measureSurface: CanvasRenderingContext2D | null = null;

function measureText(text: string, fontSize: number, family: string | undefined): number {
  measureSurface ??= document.createElement('canvas').getContext('2d');
  if (!measureSurface) return text.length * fontSize * 0.6;
  measureSurface.font = `${fontSize}px ${fontFamily(family as '' | 'nanum' | 'mono' | undefined)}`;
  return measureSurface.measureText(text).width;
}
