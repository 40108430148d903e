// The drawing editor view, composed: the editor's store, files, canvas, tools, commands, keys and
// menus, with measuring (its tools, panels and scale), markup saving and review, the marked-up PDF
// of a standalone file, and a live session on a project sheet. One store, one file set and one PDF
// engine per view; this module wires them and holds no rule of its own.
import { Layers as LayersIcon, Shapes } from 'lucide-react';
import { Fragment, useCallback, useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { useEngine } from '../core/engine/useEngine';
import { uiText, useT } from '../core/i18n/i18n';
import type { Annotation, Op, ReviewStatus } from '../editor/annotations/annotation';
import { AnnotationStore } from '../editor/annotations/annotationStore';
import { MarkupLoader, type LoadOutcome } from '../editor/annotations/markupLoader';
import { orderAnnotations } from '../editor/annotations/ordering';
import { useAnnotations } from '../editor/annotations/useAnnotations';
import { usePageMarkups } from '../editor/annotations/usePageMarkups';
import type { ViewInfo } from '../editor/canvas/canvasController';
import { engineContentSnapper } from '../editor/canvas/contentSnapper';
import { DrawingCanvas, type CanvasControls } from '../editor/canvas/DrawingCanvas';
import type { CanvasTool } from '../editor/canvas/tool';
import { useMarkupReveal, type PagePin } from '../editor/canvas/useMarkupReveal';
import { screenToPage, zoomReadout } from '../editor/canvas/viewport';
import { PointMenu } from '../core/ui/Menu';
import { DocBar } from '../editor/chrome/DocBar';
import { EditorTopBar } from '../editor/chrome/EditorTopBar';
import { EmptyState, ErrorState, LoadingState } from '../editor/chrome/LoadStates';
import { PropertiesPanel } from '../editor/chrome/PropertiesPanel';
import { ShortcutList } from '../editor/chrome/ShortcutList';
import { StatusLine } from '../editor/chrome/StatusLine';
import { ToolRail } from '../editor/chrome/ToolRail';
import { useCanvasMenu } from '../editor/chrome/useCanvasMenu';
import { ZoomBar } from '../editor/chrome/ZoomBar';
import { useEditGuard } from '../editor/commands/useEditGuard';
import { useEditorKeys } from '../editor/commands/useEditorKeys';
import { useMarkupCommands, type CommandScope } from '../editor/commands/useMarkupCommands';
import type { IncomingFile } from '../editor/documents/openDocument';
import { setStyle } from '../editor/editing/markupEdits';
import { isOwn, type EditSession } from '../core/projects/capabilities';
import type { OpenFile } from '../editor/files/fileSet';
import { UnsavedMarkups } from '../editor/files/unsavedMarkups';
import { useEditorFiles } from '../editor/files/useEditorFiles';
import { layerNameOf } from '../editor/layers/layerModel';
import { LayersPanel } from '../editor/layers/LayersPanel';
import { useLayers } from '../editor/layers/useLayers';
import type { LiveEditorLink } from '../editor/live/liveLink';
import type { SheetPinsLink } from '../editor/canvas/sheetPinsLink';
import { LOCATION_PIN_COLOUR, pinAt, type CanvasPin } from '../editor/kernels/canvasPins';
import { readContentSnap, writeContentSnap } from '../editor/platform/contentSnapPref';
import { defaultEditorPlatform, platformStatusLabel, type EditorPlatform } from '../editor/platform/editorPlatform';
import { FilePagesPanel } from '../editor/sheets/FilePagesPanel';
import { ThumbnailQueue } from '../editor/sheets/thumbnailQueue';
import { InlineTextEditor, type InlineTextRequest } from '../editor/text/InlineTextEditor';
import { SymbolStampTool } from '../editor/tools/symbolStampTool';
import { createToolSet, editorToolEntries } from '../editor/tools/toolRegistry';
import { useToolChoice } from '../editor/tools/useToolChoice';
import { useToolHost } from '../editor/tools/useToolHost';
import { ToolChestPanel } from '../editor/toolchest/ToolChestPanel';
import type { ArmedPreset } from '../editor/toolchest/toolChestModel';
import { useToolChest } from '../editor/toolchest/useToolChest';
import { embeddedMarkups } from '../export/embeddedMarkups';
import { useMarkedPdfSave } from '../export/useMarkedPdfSave';
import { exportTakeoffDiffPdf } from '../export/takeoffDiffPdf';
import type { SheetCalibrations } from '../measure/calibration/sheetCalibrations';
import { MeasureBottomDock, MeasureCanvasPanels, MeasureHeaderControls } from '../measure/MeasurePanels';
import { ensureCategory } from '../measure/tools/countCategories';
import { documentCalibration } from '../measure/calibration/documentScale';
import { useMeasure } from '../measure/useMeasure';
import type { EditorPersistence } from '../sync/editorPersistence';
import { SaveBadge } from '../sync/SaveBadge';
import { useMarkupSync } from '../sync/useMarkupSync';
import { useSaveNow } from './useSaveNow';
import type { EditorPanelLink, EditorPanelView, PagePoint } from '../editor/chrome/editorPanelLink';
import { applyServerReview } from '../sync/markupCommands';
import { RevisionPanels, RevisionToolButtons, type RevisionPanel } from '../editor/compare/RevisionTools';
import { addAnnotation } from '../editor/annotations/addStep';
import { backendAxProxy, type AiLink } from '../ai/aiLink';
import { useEditorAi } from '../ai/useEditorAi';
import { AiMeasureTool, aiMeasureToolEntry } from '../ai/AiMeasureTool';
import '../editor/editor.css';

export type ReadOnlyReason = 'version' | 'role' | 'share' | 'offline';
const READ_ONLY_TEXT = { version: 'editor.readOnlyPast', role: 'editor.readOnlyRole', share: 'share.readOnlyBadge', offline: 'offline.readOnly' } as const;
const READ_ONLY_BADGE = { version: 'editor.readOnlyPast', role: 'editor.readOnlyBadge', share: 'share.readOnlyBadge', offline: 'offline.readOnly' } as const;

const NO_PANELS: readonly EditorPanelLink[] = [];

export interface EditorViewProps {
  platform?: EditorPlatform;
  /** A file to open at start (a project sheet); the empty state shows until it is ready. */
  initialFile?: IncomingFile;
  readOnly?: boolean;
  /** Why the view is read-only: a past version (the default), a role that may not edit, or a share link. */
  readOnlyReason?: ReadOnlyReason;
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
  /** A spot to centre on once the drawing is shown (a chat message's drawing location). */
  focusPin?: PagePin | null;
  /** Where the editor sits (a sheet's way back, its name and version), shown at the start of its top bar. */
  lead?: ReactNode;
  /** Records pinned on the sheet (inspection items, RFIs): their pins and their panel. */
  sheetPins?: SheetPinsLink | null;
  /** Whether saves may reach the backend now; otherwise autosave keeps them on the device. */
  online?: boolean;
  /** Feature panels with a switch on the tool rail (the approval line, the project chat). */
  panels?: readonly EditorPanelLink[];
  /** The AI proxy and, on a project sheet, promotion of findings; the backend's proxy by default. */
  ai?: AiLink | null;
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
  lead = null,
  session = null,
  sheetCalibrations = null,
  live = null,
  persistence = null,
  focusMarkupId = null,
  focusPin = null,
  sheetPins = null,
  online = true,
  panels = NO_PANELS,
  ai: givenAi = null,
}: EditorViewProps) {
  const t = useT();
  const platform = useMemo(() => givenPlatform ?? defaultEditorPlatform(), [givenPlatform]);
  const store = useMemo(() => new AnnotationStore(), []);
  const queue = useMemo(() => new ThumbnailQueue(), []);
  const loadOutcome = useRef<(outcome: LoadOutcome) => void>(() => {});
  const markupLoader = useMemo(() => new MarkupLoader(store, { onOutcome: (outcome) => loadOutcome.current(outcome) }), [store]);
  const unsaved = useMemo(() => new UnsavedMarkups(), []);
  const { annotations, canUndo, canRedo } = useAnnotations(store);
  const { engine, reviewStatuses } = useEngine();
  const [pageIndex, setPageIndex] = useState(0);
  const [status, setStatus] = useState(() => uiText('editor.startHint'));
  const [view, setView] = useState<ViewInfo>({ zoom: 1, fitZoom: 1 });
  const controls = useRef<CanvasControls>(null);
  const [selection, setSelection] = useState<ReadonlySet<string>>(() => new Set());
  const select = useCallback((ids: Iterable<string>) => setSelection(new Set(ids)), []);
  const latestSelection = useRef(selection);
  latestSelection.current = selection;
  const latestShown = useRef<readonly Annotation[]>([]);
  const latestLayer = useRef<{ name: string; locked: boolean } | null>(null);
  const presetNow = useRef<() => ArmedPreset | null>(() => null);
  const [textRequest, setTextRequest] = useState<InlineTextRequest | null>(null);
  const [showShortcuts, setShowShortcuts] = useState(false);
  const [chestOpen, setChestOpen] = useState(false);
  const [layersOpen, setLayersOpen] = useState(false);
  const [revisionPanel, setRevisionPanel] = useState<RevisionPanel | null>(null);
  const [contentSnap, setContentSnap] = useState(readContentSnap);
  const contentSnapOn = useRef(contentSnap);
  contentSnapOn.current = contentSnap;
  const contentSnapper = useMemo(() => (engine ? engineContentSnapper(engine) : null), [engine]);

  const { fileSet, files, open, chooseSheet, removeFile, initialPending } = useEditorFiles({
    store,
    markupLoader,
    unsaved,
    queue,
    platform,
    initialFile,
    setStatus,
    setPageIndex,
  });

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
    };
  }, [store, markupLoader]);

  const active = files.files.find((f) => f.id === files.activeId) ?? null;
  const state = files.state;
  const sync = useMarkupSync({ store, annotations, persistence, session, fileId: active?.id ?? null, readOnly, online, setStatus });
  const readOnlyText = readOnly ? t(READ_ONLY_TEXT[readOnlyReason]) : null;
  const shown = useMemo(
    () => (live && active ? live.merge(annotations, active.id, sync.ownerEdited) : annotations),
    [live, annotations, active, sync.ownerEdited],
  );
  latestShown.current = shown;
  const { refused, adopt } = useEditGuard({ store, readOnlyText, shown, session, setStatus });
  const layers = useLayers({
    store,
    shown,
    session,
    refused,
    adopt,
    onEdited: (ids) => latest.current.sync.edited(ids, 'edit'),
    setStatus,
  });
  const { hiddenLayerNames: hiddenLayers, lockedLayerNames: lockedLayers } = layers;
  latestLayer.current = layers.activeLayer && { name: layers.activeLayer.name, locked: layers.activeLayer.locked };
  const reviewMarkups = useCallback(
    (ids: readonly string[], value: ReviewStatus) => {
      if (refused()) return;
      adopt(ids, true);
      sync.setReview(ids, value);
    },
    [refused, adopt, sync.setReview],
  );

  // Each opened file's markups arrive once, as one unrecorded batch; a standalone PDF brings its own.
  // A failed load is retried; until it succeeds nothing of that file is saved, and the user is told.
  const markupSource = loadMarkups ?? embeddedMarkups;
  loadOutcome.current = (outcome) => {
    if (outcome.kind === 'loaded') {
      unsaved.mark(outcome.fileId, outcome.records);
      sync.loaded(outcome.fileId, outcome.records);
      return;
    }
    diagnostics().warn('markup', t('editor.markupLoadRetryLog'), { file: outcome.fileId, error: outcome.error, retryInMs: outcome.retryInMs });
    setStatus(t('editor.markupLoadRetry', { error: outcome.error, s: Math.round(outcome.retryInMs / 1000) }));
  };
  useEffect(() => {
    for (const file of files.files) markupLoader.want(file.id, () => markupSource(file));
  }, [files.files, markupSource, markupLoader]);

  const pageCount = active?.pageCount ?? 0;
  const page = Math.min(pageIndex, Math.max(0, pageCount - 1));
  const reveal = useMarkupReveal({
    fileSet,
    chooseSheet,
    controls,
    page,
    focusMarkupId,
    focusPin,
    ready: state.kind === 'ready' && !initialPending,
    shown,
    select,
  });
  const [pinPick, setPinPick] = useState<{ onPick: (at: PagePoint) => void; onCancel?: () => void } | null>(null);
  // A new capture, or none, cancels the one armed before.
  const armPick = useCallback((next: { onPick: (at: PagePoint) => void; onCancel?: () => void } | null) => {
    setPinPick((current) => {
      if (current && current !== next) current.onCancel?.();
      return next;
    });
  }, []);
  const [openPanels, setOpenPanels] = useState<ReadonlySet<string>>(() => new Set());
  const [pinShow, setPinShow] = useState<{ pageIndex: number; x: number; y: number } | null>(null);
  // A shared location shown on the sheet (opened from a message) keeps a marker until another replaces it.
  const [locationMark, setLocationMark] = useState<PagePoint | null>(focusPin);
  useEffect(() => {
    if (focusPin) setLocationMark(focusPin);
  }, [focusPin]);
  const canvasPins = useMemo((): readonly CanvasPin[] | undefined => {
    if (!locationMark) return sheetPins?.pins;
    const mark = { id: 'vd-location', ...locationMark, colour: LOCATION_PIN_COLOUR, text: '' };
    return [...(sheetPins?.pins ?? []), mark];
  }, [sheetPins?.pins, locationMark]);
  useEffect(() => {
    // Centred once its page is shown (the canvas fits a new page first).
    if (!pinShow || pinShow.pageIndex !== page) return;
    controls.current?.centreOn(pinShow);
    setPinShow(null);
  }, [pinShow, page]);

  const deleteMarkups = useRef<(ids: readonly string[]) => void>(() => {});
  const startCalibrating = useRef<() => void>(() => {});
  const documentScale = useMemo(() => documentCalibration(active?.doc), [active?.doc]);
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
    documentScale,
    markupActions: persistence ? { ...sync.listActions, setReview: reviewMarkups, remove: (ids) => deleteMarkups.current(ids) } : null,
    setStatus,
    startCalibrating: () => startCalibrating.current(),
    select,
    reveal,
  });
  const symbolStamp = useMemo(() => new SymbolStampTool(), []);
  const aiMeasureTool = useMemo(() => new AiMeasureTool(), []);
  const tools = useMemo(
    () => createToolSet([...editorToolEntries(symbolStamp), ...measure.toolEntries, aiMeasureToolEntry(aiMeasureTool)]),
    [symbolStamp, measure.toolEntries, aiMeasureTool],
  );
  symbolStamp.pdfPointsPerMm = () => measure.calibration?.pdfPointsPerMm ?? null;
  const { fileMarkups: activeFileAnnotations, pageMarkups, markupsByPage } = usePageMarkups(shown, active?.id ?? null, page, engine);
  // Hidden layers are neither drawn nor hit; locked ones are drawn but cannot be hit or selected.
  const drawnAnnotations = useMemo(() => pageMarkups.filter((a) => !hiddenLayers.has(layerNameOf(a))), [pageMarkups, hiddenLayers]);
  const pageAnnotations = useMemo(() => drawnAnnotations.filter((a) => !lockedLayers.has(layerNameOf(a))), [drawnAnnotations, lockedLayers]);
  // Reported on store changes only: the link itself changes with every live update.
  const liveLink = useRef(live);
  liveLink.current = live;
  const hasLive = live !== null;
  useEffect(() => {
    if (!hasLive || !active) return;
    liveLink.current?.onOwnMarkups(annotations.filter((a) => (a.fileId ?? 'f0') === active.id && isOwn(a, session)));
  }, [hasLive, annotations, active, session]);

  // Ids that left the store, or whose layer was hidden or locked, leave the selection.
  useEffect(() => {
    setSelection((current) => {
      const kept = [...current].filter((id) => {
        const found = store.getById(id);
        return found !== undefined && !hiddenLayers.has(layerNameOf(found)) && !lockedLayers.has(layerNameOf(found));
      });
      return kept.length === current.size ? current : new Set(kept);
    });
  }, [annotations, store, hiddenLayers, lockedLayers]);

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

  const scope = useCallback(
    (): CommandScope & { reviewLooks: typeof reviewLooks } => ({
      fileId: latest.current.fileId,
      page: latest.current.page,
      pageAnnotations: latest.current.pageAnnotations,
      shown: latestShown.current,
      session: latest.current.session,
      selection: latestSelection.current,
      reviewLooks: latest.current.reviewLooks,
    }),
    [],
  );
  const commands = useMarkupCommands({
    store,
    scope,
    refused,
    adopt,
    select,
    setStatus,
    requestText: setTextRequest,
    onEdited: (ids, kind) => latest.current.sync.edited(ids, kind),
    onDeleted: (ids) => {
      latest.current.sync.deleted(ids);
      liveLink.current?.onDeleted(ids);
    },
  });
  deleteMarkups.current = (ids) => void commands.delete([...ids]);

  const toolHost = useToolHost({
    store,
    scope: () => ({
      ...scope(),
      annotations: latest.current.annotations,
      contentSnap: contentSnapOn.current,
      activeLayer: latestLayer.current,
      preset: presetNow.current(),
    }),
    refused,
    adopt,
    select: (ids, additive) => setSelection((current) => (additive ? new Set([...current, ...ids]) : new Set(ids))),
    setStatus,
    requestText: setTextRequest,
    reportEdit: commands.reportEdit,
    onEdited: (ids, kind) => latest.current.sync.edited(ids, kind),
  });

  const { toolName, activate: chooseTool, arm, preset, chooseByLetter } = useToolChoice(tools, refused);
  presetNow.current = preset;
  const chest = useToolChest({
    refused,
    arm: (name, armed) => void arm(name, armed),
    armSymbol: (symbol) => {
      if (arm('symbol-stamp', null)) symbolStamp.arm(symbol, { onStatusHint: setStatus });
    },
    ensureCountCategory: (name, colourId) => measure.setCategories((current) => ensureCategory(current, name, colourId)),
    setStatus,
    open: () => setChestOpen(true),
  });
  const { clearActive: clearChestMark } = chest;
  // A tool chosen without the chest carries no preset and marks no chest entry.
  const activateTool = useCallback(
    (name: string) => {
      chooseTool(name);
      clearChestMark();
    },
    [chooseTool, clearChestMark],
  );
  const chooseLetter = useCallback(
    (letter: string) => {
      chooseByLetter(letter);
      clearChestMark();
    },
    [chooseByLetter, clearChestMark],
  );
  startCalibrating.current = () => activateTool('calibrate');

  const saveNow = useSaveNow({
    refused,
    saveToProject: persistence ? () => latest.current.sync.saveNow() : null,
    savePdf: loadMarkups ? null : markedSave.save,
    setStatus,
  });

  const undo = useCallback(() => {
    if (store.undo()) setStatus(uiText('editor.undone'));
  }, [store]);
  const redo = useCallback(() => {
    if (store.redo()) setStatus(uiText('editor.redone'));
  }, [store]);

  const { addMyTool } = chest;
  const saveAsTool = useCallback(
    (id: string) => {
      const markup = store.getById(id) ?? latestShown.current.find((a) => a.id === id);
      if (markup) addMyTool(markup);
    },
    [store, addMyTool],
  );
  const { menu, closeMenu, onContextMenu } = useCanvasMenu({ store, controls, commands, scope, select, activateTool, review: reviewMarkups, saveAsTool });

  useEditorKeys(tools.letters, {
    escape: () => {
      controls.current?.resetTool();
      if (pinPick) armPick(null);
      else if (menu) closeMenu();
      else if (textRequest) setTextRequest(null);
      else setSelection(new Set());
    },
    undo,
    redo,
    selectAll: commands.selectAll,
    copy: () => commands.copy(),
    paste: commands.paste,
    delete: () => commands.delete(),
    zoomIn: () => controls.current?.zoomIn(),
    zoomOut: () => controls.current?.zoomOut(),
    fit: () => controls.current?.zoomReset(),
    restack: (direction) => commands.restack(direction),
    toolLetter: chooseLetter,
    recentTool: (index) => chest.armHotkey(String(index)),
    save: saveNow,
  });

  const onDoubleClick = useCallback(
    (e: MouseEvent<HTMLDivElement>) => {
      if (toolName !== 'select') return;
      const [id] = latestSelection.current;
      if (latestSelection.current.size === 1 && id) commands.editText(id, { x: e.clientX, y: e.clientY });
    },
    [toolName, commands],
  );

  const togglePanel = useCallback((id: string, open: boolean) => {
    setOpenPanels((current) => {
      const next = new Set(current);
      if (open) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);
  const ready = state.kind === 'ready';
  const panelView: EditorPanelView = {
    pageIndex: ready ? page : null,
    selection: [...selection],
    centre: () => {
      const rect = controls.current?.canvasRect();
      if (!ready || !rect) return null;
      const at = screenToPage(controls.current!.viewport(), { x: rect.width / 2, y: rect.height / 2 });
      return { pageIndex: page, x: at.x, y: at.y };
    },
    pick: (onPick, onCancel) => armPick(onPick ? { onPick, onCancel } : null),
    picking: pinPick !== null,
    show: (at) => {
      setPageIndex(at.pageIndex);
      setPinShow(at);
      setLocationMark(at);
    },
    reviewChanged: (statuses) => void applyServerReview(store, statuses),
    setStatus,
  };

  const defaultAi = useMemo((): AiLink => ({ proxy: backendAxProxy(), promotion: null }), []);
  const aiPage = useMemo(() => (ready && active ? { fileId: active.id, pageIndex: page } : null), [ready, active, page]);
  const ai = useEditorAi({
    engine,
    link: givenAi ?? defaultAi,
    doc: ready ? (active?.doc ?? null) : null,
    fileName: active?.fileName ?? null,
    at: aiPage,
    calibration: measure.calibration,
    applyDetectedScale: measure.detectedScale.apply,
    addMarkup: (annotation, at) => {
      if (refused()) return false;
      addAnnotation(store, annotation, { activeLayer: latestLayer.current, fileId: at.fileId, pageIndex: at.pageIndex, preset: null });
      return true;
    },
    controls,
    measureTool: aiMeasureTool,
    saveText: (name, text, mediaType) => void platform.saveFile(name, new TextEncoder().encode(text), mediaType),
    setStatus,
  });

  const canvasTool = tool ?? tools.get(toolName);
  const showSheets = files.files.length > 1 || pageCount > 1;
  const canOpen = allowOpen && !readOnly;

  return (
    <div className="vd-editor">
      <EditorTopBar
        lead={lead}
        readOnlyBadge={readOnly ? t(READ_ONLY_BADGE[readOnlyReason]) : null}
        onOpen={canOpen ? () => void open('load') : null}
        onAdd={canOpen && active ? () => void open('add') : null}
        shortcutsOpen={showShortcuts}
        onToggleShortcuts={() => setShowShortcuts((shown) => !shown)}
        canUndo={canUndo}
        canRedo={canRedo}
        onUndo={undo}
        onRedo={redo}
        save={
          !loadMarkups &&
          !readOnly && (
            <button type="button" className="vd-button" disabled={!active || state.kind !== 'ready' || markedSave.saving} onClick={markedSave.save}>
              {markedSave.saving ? t('editor.saving') : t('common.save')}
            </button>
          )
        }
      >
        <MeasureHeaderControls measure={measure} />
        <RevisionToolButtons open={revisionPanel} onToggle={setRevisionPanel} />
        {ai.toggle}
      </EditorTopBar>

      <main className="vd-body">
        {!tool && (
          <ToolRail
            tools={tools.entries}
            active={toolName}
            onChoose={activateTool}
            onSymbol={(symbol) => {
              activateTool('symbol-stamp');
              symbolStamp.arm(symbol, { onStatusHint: setStatus });
            }}
            panels={[
              { id: 'toolchest', label: t('rail.toolChest'), icon: Shapes, open: chestOpen, onToggle: () => setChestOpen((open) => !open) },
              { id: 'layers', label: t('rail.layers'), icon: LayersIcon, open: layersOpen, onToggle: () => setLayersOpen((open) => !open) },
              ...panels.map((panel) => ({
                id: panel.id,
                label: panel.label,
                icon: panel.icon,
                open: openPanels.has(panel.id),
                onToggle: () => togglePanel(panel.id, !openPanels.has(panel.id)),
              })),
            ]}
          />
        )}
        <div
          className="vd-canvas-region"
          onDoubleClick={onDoubleClick}
          onContextMenu={onContextMenu}
          onClick={(e) => {
            const rect = sheetPins ? controls.current?.canvasRect() : null;
            if (!sheetPins || !rect || e.target !== e.currentTarget.querySelector('canvas')) return;
            const hit = pinAt(sheetPins.pins, page, controls.current!.viewport(), { x: e.clientX - rect.left, y: e.clientY - rect.top });
            if (hit) sheetPins.onPinClick(hit.id);
          }}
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
            annotations={drawnAnnotations}
            reviewStatuses={reviewStatuses}
            layerColours={layers.colours}
            onViewChange={setView}
            controls={controls}
            tool={canvasTool}
            toolHost={toolHost}
            selection={selection}
            panTool={canvasTool.name === 'pan'}
            contentSnapper={contentSnapper}
            pins={canvasPins}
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
          {chestOpen && <ToolChestPanel chest={chest} reviews={reviewLooks} onClose={() => setChestOpen(false)} />}
          {layersOpen && <LayersPanel layers={layers} onClose={() => setLayersOpen(false)} />}
          {selectedMarkups.length > 0 && (
            <PropertiesPanel
              selected={selectedMarkups}
              readOnly={readOnly}
              onStyle={(style) => {
                if (refused()) return;
                const ids = selectedMarkups.map((a) => a.id);
                adopt(ids);
                commands.reportEdit(setStyle(store, ids, style, latest.current.session), 'edit');
              }}
            />
          )}
          <MeasureCanvasPanels
            measure={measure}
            toolName={toolName}
            reviewStatuses={reviewStatuses}
            saveFile={platform.saveFile}
            writeDiffReport={exportTakeoffDiffPdf}
          />
          <RevisionPanels
            open={revisionPanel}
            onClose={() => setRevisionPanel(null)}
            files={files.files}
            activeId={files.activeId}
            inProject={persistence !== null}
            doc={state.kind === 'ready' ? (active?.doc ?? null) : null}
            pageCount={pageCount}
            pageIndex={page}
            onPage={setPageIndex}
          />
          {live &&
            state.kind === 'ready' &&
            live.layer({ viewport: () => controls.current!.viewport(), canvasRect: () => controls.current?.canvasRect() ?? null, pageIndex: page })}
          {state.kind === 'ready' && pinPick && (
            <div
              className="vd-pin-pick-layer"
              data-testid="pin-pick-layer"
              onClick={(e) => {
                const rect = controls.current?.canvasRect();
                if (!rect) return;
                const at = screenToPage(controls.current!.viewport(), { x: e.clientX - rect.left, y: e.clientY - rect.top });
                const { onPick } = pinPick;
                setPinPick(null);
                onPick({ pageIndex: page, x: at.x, y: at.y });
              }}
            />
          )}
          {sheetPins &&
            state.kind === 'ready' &&
            sheetPins.layer({
              pageIndex: page,
              show: (pageIndex, at) => {
                setPageIndex(pageIndex);
                setPinShow({ pageIndex, x: at.x, y: at.y });
              },
              pick: (onPick) => armPick(onPick ? { onPick } : null),
              picking: pinPick !== null,
            })}
          {panels
            .filter((panel) => openPanels.has(panel.id))
            .map((panel) => (
              <Fragment key={panel.id}>{panel.render(panelView, () => togglePanel(panel.id, false))}</Fragment>
            ))}
          {ai.layer}
          {ai.panel}
          {ai.commandBar}
          {state.kind === 'error' && <ErrorState message={state.message} />}
          {state.kind === 'idle' && !initialPending && <EmptyState onOpen={canOpen ? () => void open('load') : null} />}
        </div>
        {showSheets && (
          <FilePagesPanel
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
      {menu && <PointMenu key={`${menu.at.x},${menu.at.y}`} at={menu.at} entries={menu.entries} onClose={closeMenu} />}
      <StatusLine
        status={status}
        scale={{ text: measure.scale.status, calibrated: measure.scale.calibrated }}
        markupCount={annotations.length}
        platformLabel={platformStatusLabel(platform, t('platform.touch'))}
      />
    </div>
  );
}
