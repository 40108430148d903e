// The measurement chrome the editor mounts: inside the canvas region the known-length popover, the
// count and fill bars, the legend and the right-docked take-off table; below it the bottom dock.
import { useEffect, useMemo, useRef, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { koreanText, useT } from '../core/i18n/i18n';
import type { ReviewStatusRow } from '../core/engine/annotations';
import type { TakeoffRow } from '../core/engine/measure';
import type { Annotation } from '../editor/annotations/annotation';
import { orderAnnotations } from '../editor/annotations/ordering';
import { CalibratePopover } from './calibration/CalibratePopover';
import { CSV_MEDIA_TYPE, takeoffCsvFile } from './csv/takeoffCsv';
import { LegendPanel } from './legend/LegendPanel';
import { boundingCentre } from '../editor/kernels/boundingCentre';
import { TakeoffTableView, type TakeoffScope } from './takeoff/TakeoffTableView';
import { useTakeoffTable } from './takeoff/useTakeoffTable';
import { calibrationOf } from './calibration/calibrationMap';
import { ThicknessPanel } from './thickness/ThicknessPanel';
import { TakeoffDiffPanel } from './diff/TakeoffDiffPanel';
import type { DiffReportWriter } from './diff/takeoffDiffReport';
import { thicknessChanges } from './thickness/thicknessEdit';
import { CountCategoriesBar } from './tools/CountCategoriesBar';
import { DynamicFillBar } from './tools/DynamicFillBar';
import type { MeasureState } from './useMeasure';
import { authorLabel } from '../sync/authorColors';
import './measure.css';

interface Props {
  measure: MeasureState;
  toolName: string;
  reviewStatuses: readonly ReviewStatusRow[];
  saveFile(name: string, bytes: Uint8Array, mimeType: string): Promise<boolean>;
  /** The PDF writer of the take-off difference report; without it the panel is not offered. */
  writeDiffReport?: DiffReportWriter;
}

const MIN_DOCK_HEIGHT = 160;

function useOrdered(measure: MeasureState, list: readonly Annotation[]): Annotation[] {
  const engine = measure.engine;
  return useMemo(() => (engine ? orderAnnotations(engine, list) : [...list]), [engine, list]);
}

/** The take-off table for the chosen scope, docked right (inside the canvas) or at the bottom. */
function TakeoffPanel({ measure, reviewStatuses, saveFile }: Omit<Props, 'toolName'>) {
  const t = useT();
  const { options } = measure;
  const [scope, setScope] = useState<TakeoffScope>('all');
  const inScope = useMemo(
    () =>
      scope === 'all'
        ? options.annotations
        : options.annotations.filter((a) => (a.fileId ?? 'f0') === (options.fileId ?? 'f0') && a.pageIndex === options.page),
    [scope, options.annotations, options.fileId, options.page],
  );
  const ordered = useOrdered(measure, inScope);
  const engine = measure.engine?.measure ?? null;
  const table = useTakeoffTable(engine, ordered, measure.calibrations, measure.areaUnit);
  const reviewLooks = useMemo(() => new Map(reviewStatuses.map((r) => [r.value, r])), [reviewStatuses]);
  if (!engine || !table) return null;
  const me = options.session?.userId ?? null;

  const onRowClick = (row: TakeoffRow) => {
    options.select([row.id]);
    const found = options.annotations.find((a) => a.id === row.id);
    const centre = found ? boundingCentre(found) : null;
    if (centre) options.reveal(row.fileId, row.pageIndex, centre);
  };
  const onCsv = (shown: readonly TakeoffRow[], grouped: boolean) => {
    const file = takeoffCsvFile(engine, table, shown, grouped);
    saveFile(file.name, file.bytes, CSV_MEDIA_TYPE).then(
      (saved) => options.setStatus(saved ? t('measure.csvSaved', { name: file.name }) : t('editor.saveCancelled')),
      (error: unknown) => {
        diagnostics().error('measure', 'CSV save failed', { error: String(error) });
        options.setStatus(t('measure.csvFailed', { error: error instanceof Error ? error.message : String(error) }));
      },
    );
  };
  return (
    <TakeoffTableView
      measure={measure}
      engine={engine}
      table={table}
      scope={scope}
      onScope={setScope}
      selection={options.selection}
      reviewLooks={reviewLooks}
      serverStored={options.session !== null}
      me={me}
      authorName={(id) => authorLabel(id, me)}
      markupActions={options.markupActions ?? null}
      onRowClick={onRowClick}
      onCsv={onCsv}
      onClose={() => measure.setTableOpen(false)}
    />
  );
}

function Legend({ measure }: { measure: MeasureState }) {
  const ordered = useOrdered(measure, measure.options.annotations);
  const engine = measure.engine?.measure ?? null;
  const table = useTakeoffTable(engine, ordered, measure.calibrations, measure.areaUnit);
  const summary = useMemo(() => table?.summary() ?? null, [table]);
  if (!engine || !summary) return null;
  return (
    <LegendPanel
      engine={engine}
      entries={summary.legend}
      totals={summary.totals}
      areaUnit={measure.areaUnit === 'pyeong' ? koreanText('unit.pyeong') : '㎡'}
      onClose={() => measure.setLegendOpen(false)}
    />
  );
}

/** The take-off difference over every annotation of the editor. */
function TakeoffDiff({ measure, saveFile, writeReport }: Pick<Props, 'measure' | 'saveFile'> & { writeReport: DiffReportWriter }) {
  const ordered = useOrdered(measure, measure.options.annotations);
  const engine = measure.engine;
  const table = useTakeoffTable(engine?.measure ?? null, ordered, measure.calibrations, measure.areaUnit);
  if (!engine || !table) return null;
  return (
    <TakeoffDiffPanel
      engine={engine.versions}
      rows={table.rows}
      fileName={measure.options.fileName}
      saveFile={saveFile}
      writeReport={writeReport}
      onClose={() => measure.setDiffOpen(false)}
    />
  );
}

/** Shown while at least one area measurement exists. */
function Thickness({ measure }: { measure: MeasureState }) {
  const { options } = measure;
  const ordered = useOrdered(measure, options.annotations);
  const engine = measure.engine?.measure ?? null;
  const table = useTakeoffTable(engine, ordered, measure.calibrations, measure.areaUnit);
  const rows = useMemo(() => table?.rows.filter((r) => r.kind === 'area') ?? [], [table]);
  if (!engine || rows.length === 0) return null;
  return (
    <ThicknessPanel
      engine={engine}
      rows={rows}
      areaUnit={measure.areaUnit === 'pyeong' ? koreanText('unit.pyeong') : '㎡'}
      selection={options.selection}
      onSelect={(row) => options.select([row.id])}
      onColour={(row, colour) => measure.edits.setColour([row.id], colour)}
      onThickness={(row, value) =>
        measure.edits.setThickness(row.id, (found) =>
          thicknessChanges(engine, found, calibrationOf(measure.calibrations, found.fileId, found.pageIndex), value),
        )
      }
    />
  );
}

/** Mounted inside the canvas region. */
export function MeasureCanvasPanels({ measure, toolName, reviewStatuses, saveFile, writeDiffReport }: Props) {
  const { popover, cancelKnownLength } = measure;
  // Another tool abandons a reference line that waits for its length.
  useEffect(() => {
    if (toolName !== 'calibrate' && popover) cancelKnownLength();
  }, [toolName, popover, cancelKnownLength]);
  return (
    <>
      {toolName === 'measure-count' && (
        <CountCategoriesBar categories={measure.categories} annotations={measure.options.annotations} onChange={measure.setCategories} />
      )}
      {toolName === 'dynamic-fill' && <DynamicFillBar threshold={measure.threshold} onThreshold={measure.setThreshold} />}
      {measure.popover && <CalibratePopover state={measure.popover} onSubmit={measure.submitKnownLength} onCancel={measure.cancelKnownLength} />}
      {measure.legendOpen && <Legend measure={measure} />}
      {measure.diffOpen && writeDiffReport && <TakeoffDiff measure={measure} saveFile={saveFile} writeReport={writeDiffReport} />}
      <Thickness measure={measure} />
      {measure.tableOpen && measure.dock === 'right' && <TakeoffPanel measure={measure} reviewStatuses={reviewStatuses} saveFile={saveFile} />}
    </>
  );
}

/** Mounted below the editor body: the bottom dock with its height handle. */
export function MeasureBottomDock({ measure, reviewStatuses, saveFile }: Omit<Props, 'toolName'>) {
  const t = useT();
  const drag = useRef<{ y: number; height: number } | null>(null);
  if (!measure.tableOpen || measure.dock !== 'bottom') return null;
  const clamp = (h: number) => Math.round(Math.min(window.innerHeight * 0.7, Math.max(MIN_DOCK_HEIGHT, h)));
  return (
    <div className="vd-takeoff-dock" style={{ height: measure.dockHeight }}>
      <div
        className="vd-takeoff-handle"
        role="separator"
        aria-label={t('measure.dockResize')}
        onPointerDown={(e) => {
          drag.current = { y: e.clientY, height: measure.dockHeight };
          e.currentTarget.setPointerCapture?.(e.pointerId);
        }}
        onPointerMove={(e) => drag.current && measure.setDockHeight(clamp(drag.current.height + drag.current.y - e.clientY))}
        onPointerUp={() => (drag.current = null)}
      />
      <TakeoffPanel measure={measure} reviewStatuses={reviewStatuses} saveFile={saveFile} />
    </div>
  );
}

/** The header's scale badge and the toggles of the take-off table and the legend. */
export function MeasureHeaderControls({ measure }: { measure: MeasureState }) {
  const t = useT();
  return (
    <>
      <span className={measure.scale.calibrated ? 'vd-scale-badge vd-scale-badge-ok' : 'vd-scale-badge'} data-testid="scale-badge">
        {measure.scale.calibrated && <span className="vd-dot" />}
        {measure.scale.badge}
      </span>
      <button type="button" className="vd-button" aria-pressed={measure.tableOpen} onClick={() => measure.setTableOpen(!measure.tableOpen)}>
        {t('measure.markupsList')}
      </button>
      <button
        type="button"
        className="vd-button"
        aria-pressed={measure.legendOpen}
        title={t('measure.legendTip')}
        onClick={() => measure.setLegendOpen(!measure.legendOpen)}
      >
        {t('measure.legend')}
      </button>
      <button
        type="button"
        className="vd-button"
        aria-pressed={measure.diffOpen}
        title={t('measure.takeoffDiffTip')}
        onClick={() => measure.setDiffOpen(!measure.diffOpen)}
      >
        {t('measure.takeoffDiff')}
      </button>
    </>
  );
}
