// The measurement state of one editor view: calibrations by page, the known-length popover, the
// count categories, the fill threshold, the area unit and the take-off views' layout. The editor
// view mounts the measure chrome with what this returns and adds `toolEntries` to its tool registry.
import type { MarkupListActions } from '../sync/useMarkupSync';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Engine } from '../core/engine/engine';
import type { Calibration, CalibrationMap, DisplayAreaUnit } from '../core/engine/measure';
import type { Annotation, Point } from '../editor/annotations/annotation';
import type { AnnotationStore } from '../editor/annotations/annotationStore';
import type { EditSession } from '../core/projects/capabilities';
import { calibrationOf, seedCalibrations, withCalibration } from './calibration/calibrationMap';
import { applyDetectedScale } from './calibration/detectedScale';
import { knownLengthOutcome } from './calibration/knownLength';
import { calibrationNeeded, calibrationPrompt, noScaleBadge, noScaleStatus, scaleBadge, scaleStatus } from './calibration/scaleTexts';
import type { SheetCalibrations } from './calibration/sheetCalibrations';
import { TakeoffEdits } from './takeoff/takeoffEdits';
import { INITIAL_COUNT_CATEGORIES, activeCategory, type CountCategories } from './tools/countCategories';
import { CalibrateTool } from './tools/calibrateTool';
import type { CalibrationRequest, MeasureToolHost } from './tools/measureToolHost';
import { measureToolEntries } from './tools/measureToolEntries';

export type TableMode = 'review' | 'takeoff';
export type TableDock = 'bottom' | 'right';

export const DEFAULT_KNOWN_MM = 1000;
export const DEFAULT_DOCK_HEIGHT = 280;

export interface MeasureOptions {
  engine: Engine | null;
  store: AnnotationStore;
  /** What the sheet shows: the store with other members' live markups merged in. */
  annotations: readonly Annotation[];
  fileId: string | null;
  fileName: string | null;
  page: number;
  /** Whether a drawing is shown (the status line warns about a missing scale only then). */
  loaded: boolean;
  readOnly: boolean;
  /** What an edit is refused with while the view is read-only. */
  readOnlyText?: string | null;
  session: EditSession | null;
  /** Brings shown markups the store does not hold into it before they are edited. */
  adopt?(ids: readonly string[]): void;
  /** The ids an edit of the take-off views just changed (an owner's edits of others' are saved). */
  onEdited?(ids: readonly string[]): void;
  selection: ReadonlySet<string>;
  sheetCalibrations?: SheetCalibrations | null;
  /** The scale the drawing carries itself (a DXF's units), used while the page has no calibration of its own. */
  documentScale?: Calibration | null;
  setStatus(text: string): void;
  /** Switches to the calibrate tool (the editor's own activation rules apply). */
  startCalibrating(): void;
  select(ids: readonly string[]): void;
  /** Shows a file's page and centres the view on a page point. */
  reveal(fileId: string, pageIndex: number, at: Point): void;
  /** Review and publishing that reach the server (a project sheet); local review edits otherwise. */
  markupActions?: MarkupListActions | null;
}

export interface CalibrationPopoverState {
  request: CalibrationRequest;
  knownMm: number;
}

export function useMeasure(options: MeasureOptions) {
  const { engine, fileId, page, sheetCalibrations } = options;
  const [calibrations, setCalibrations] = useState<CalibrationMap>({});
  const [popover, setPopover] = useState<CalibrationRequest | null>(null);
  const [knownMm, setKnownMm] = useState(DEFAULT_KNOWN_MM);
  const [categories, setCategories] = useState<CountCategories>(INITIAL_COUNT_CATEGORIES);
  const [threshold, setThreshold] = useState(128);
  const [areaUnit, setAreaUnit] = useState<DisplayAreaUnit>('sqm');
  const [tableOpen, setTableOpen] = useState(false);
  const [legendOpen, setLegendOpen] = useState(false);
  const [diffOpen, setDiffOpen] = useState(false);
  const [mode, setMode] = useState<TableMode>('review');
  const [dock, setDock] = useState<TableDock>('bottom');
  const [dockHeight, setDockHeight] = useState(DEFAULT_DOCK_HEIGHT);

  const calibration = calibrationOf(calibrations, fileId, page) ?? options.documentScale ?? null;
  const latest = useRef({ options, calibration, categories, threshold });
  latest.current = { options, calibration, categories, threshold };
  const calibrateTool = useRef<CalibrateTool | null>(null);
  const resetCalibrate = useRef<() => void>(() => calibrateTool.current?.reset());

  // Stored sheet calibrations seed the active file's pages, never over ones made since opening.
  useEffect(() => {
    if (!fileId || !sheetCalibrations) return;
    setCalibrations((current) => seedCalibrations(current, fileId, sheetCalibrations.stored()));
  }, [fileId, sheetCalibrations]);

  // A reference line belongs to the page it was drawn on: leaving the page drops it.
  useEffect(() => {
    setPopover(null);
    resetCalibrate.current();
  }, [fileId, page]);

  const setCalibration = useCallback((next: Calibration | null) => {
    const { fileId: file, page: pageIndex, sheetCalibrations: sheet, readOnly, setStatus } = latest.current.options;
    setCalibrations((current) => withCalibration(current, file, pageIndex, next));
    if (!sheet || readOnly) return;
    sheet.save(pageIndex, next).catch((error: unknown) => {
      const message = error instanceof Error ? error.message : String(error);
      diagnostics().error('measure', 'set_sheet_calibration failed', { error: message });
      setStatus(message);
    });
  }, []);

  const toolHost = useMemo<MeasureToolHost>(
    () => ({
      engine: () => latest.current.options.engine?.measure ?? null,
      calibration: () => latest.current.calibration,
      onCalibrationNeeded: () => {
        latest.current.options.startCalibrating();
        latest.current.options.setStatus(calibrationNeeded());
      },
      onCalibrationInput: (request) => {
        setPopover(request);
        latest.current.options.setStatus(calibrationPrompt());
      },
      countCategory: () => activeCategory(latest.current.categories),
      fillThreshold: () => latest.current.threshold,
    }),
    [],
  );

  /** Submit of the known-length popover; every outcome closes it and resets the tool. */
  const submitKnownLength = useCallback(
    (value: number) => {
      const request = popover;
      setPopover(null);
      resetCalibrate.current();
      const measure = latest.current.options.engine?.measure;
      if (!request || !measure) return;
      const outcome = knownLengthOutcome(measure, request, value);
      if (outcome.kind === 'failed') {
        diagnostics().warn('measure', 'calibration failed', { error: outcome.error });
      } else {
        setKnownMm(value);
        setCalibration(outcome.calibration);
      }
      latest.current.options.setStatus(outcome.message);
    },
    [popover, setCalibration],
  );

  const cancelKnownLength = useCallback(() => {
    setPopover(null);
    resetCalibrate.current();
  }, []);

  const detectedScale = useMemo(
    () => ({
      /** Offered only while the current page has no calibration. */
      offered: calibration === null,
      apply(text: string | null) {
        const { engine: loaded, fileName, setStatus } = latest.current.options;
        if (!loaded) return;
        const outcome = applyDetectedScale(loaded.measure, fileName ?? '', text);
        if (outcome.calibration) setCalibration(outcome.calibration);
        setStatus(outcome.message);
      },
    }),
    [calibration, setCalibration],
  );

  const measure = engine?.measure ?? null;
  const scale = {
    calibrated: calibration !== null,
    status: calibration && measure ? scaleStatus(measure, calibration) : options.loaded ? noScaleStatus() : null,
    badge: calibration && measure ? scaleBadge(measure, calibration) : noScaleBadge(),
  };

  const toolEntries = useMemo(() => {
    calibrateTool.current = new CalibrateTool(toolHost);
    return measureToolEntries(toolHost, calibrateTool.current);
  }, [toolHost]);

  const edits = useMemo(
    () =>
      new TakeoffEdits(options.store, {
        session: () => latest.current.options.session,
        refusal: () => latest.current.options.readOnlyText ?? null,
        report: (text) => latest.current.options.setStatus(text),
        adopt: (ids) => latest.current.options.adopt?.(ids),
        edited: (ids) => latest.current.options.onEdited?.(ids),
      }),
    [options.store],
  );

  return {
    engine,
    calibrations,
    calibration,
    setCalibration,
    scale,
    detectedScale,
    toolEntries,
    popover: popover ? { request: popover, knownMm } : null,
    submitKnownLength,
    cancelKnownLength,
    categories,
    setCategories,
    threshold,
    setThreshold,
    areaUnit,
    setAreaUnit,
    tableOpen,
    setTableOpen,
    legendOpen,
    setLegendOpen,
    diffOpen,
    setDiffOpen,
    mode: dock === 'right' ? ('review' as const) : mode,
    setMode,
    dock,
    setDock,
    dockHeight,
    setDockHeight,
    edits,
    options,
  };
}

export type MeasureState = ReturnType<typeof useMeasure>;
