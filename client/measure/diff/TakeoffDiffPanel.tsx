// "물량차이": freeze the take-off as a baseline and see what was added, changed or removed since,
// in quantity and in money, with the running total; exportable as a PDF report.
import { X } from 'lucide-react';
import { useMemo, useState } from 'react';
import type { TakeoffRow } from '../../core/engine/measure';
import type { DiffEntry, VersionsEngine } from '../../core/engine/versions';
import { koreanText as k } from '../../core/i18n/i18n';
import { Button } from '../../core/ui/Button';
import { confirm } from '../../core/ui/confirmService';
import { IconButton } from '../../core/ui/IconButton';
import { Table, type Column } from '../../core/ui/Table';
import { deltaQuantityTip, kindLabel, moneyText, percentText, signedText, statusLabel } from './diffText';
import { takeoffDiffFileName, takeoffDiffReport, type DiffReportWriter } from './takeoffDiffReport';
import { baselineKey } from './takeoffBaseline';
import { useTakeoffBaseline } from './useTakeoffBaseline';

interface Props {
  engine: VersionsEngine;
  /** The take-off rows of every annotation of the editor, all files and pages. */
  rows: readonly TakeoffRow[];
  fileName: string | null;
  saveFile(name: string, bytes: Uint8Array, mimeType: string): Promise<boolean>;
  writeReport: DiffReportWriter;
  onClose(): void;
}

const signClass = (value: number) => (value > 0 ? 'vd-tdiff-up' : value < 0 ? 'vd-tdiff-down' : undefined);

const PDF_MEDIA_TYPE = 'application/pdf';

export function TakeoffDiffPanel({ engine, rows, fileName, saveFile, writeReport, onClose }: Props) {
  const { baseline, warning, capture, release } = useTakeoffBaseline(baselineKey({ fileName }));
  const [exporting, setExporting] = useState(false);
  const [exportError, setExportError] = useState<string | null>(null);
  const items = useMemo(() => engine.takeoffDiffItems(rows), [engine, rows]);
  const diff = useMemo(() => (baseline ? engine.compareTakeoff(baseline.items, items) : null), [engine, baseline, items]);

  const onCapture = () => {
    setExportError(null);
    capture(items);
  };
  const onRelease = async () => {
    const ok = await confirm({
      title: k('tdiff.release'),
      message: k('tdiff.releaseText'),
      cancelLabel: k('tdiff.cancel'),
      confirmLabel: k('tdiff.release'),
      danger: true,
    });
    if (ok) release();
  };
  const onExport = async () => {
    if (!diff || !baseline) return;
    setExporting(true);
    setExportError(null);
    try {
      const now = new Date();
      const after = fileName ? `${k('tdiff.current')} · ${fileName}` : k('tdiff.current');
      const bytes = await writeReport(takeoffDiffReport(engine, diff.ordered, diff.summary, { before: baseline.label, after }, now));
      await saveFile(takeoffDiffFileName(now), bytes, PDF_MEDIA_TYPE);
    } catch (error) {
      setExportError(k('tdiff.exportFailed', { error: error instanceof Error ? error.message : String(error) }));
    } finally {
      setExporting(false);
    }
  };

  const columns: Column<DiffEntry>[] = [
    { key: 'status', head: k('tdiff.col.status'), cell: (e) => <span className={`vd-tdiff-status vd-tdiff-${e.status}`}>{statusLabel(e.status)}</span> },
    { key: 'subject', head: k('tdiff.col.subject'), cell: (e) => e.subject },
    { key: 'label', head: k('tdiff.col.label'), cell: (e) => e.label },
    { key: 'kind', head: k('tdiff.col.kind'), cell: (e) => kindLabel(e.measureKind) },
    {
      key: 'dq',
      head: <span title={deltaQuantityTip(diff?.measureKinds ?? [])}>{k('tdiff.col.deltaQuantity')}</span>,
      align: 'end',
      cell: (e) => <span className={signClass(e.deltaQuantity)}>{signedText(engine, e.deltaQuantity, 2)}</span>,
    },
    { key: 'unit', head: k('tdiff.col.unit'), cell: (e) => e.unit },
    {
      key: 'da',
      head: k('tdiff.col.deltaAmount'),
      align: 'end',
      cell: (e) => <span className={signClass(e.deltaAmount)}>{signedText(engine, e.deltaAmount, 0)}</span>,
    },
    { key: 'run', head: k('tdiff.col.running'), align: 'end', cell: (e) => moneyText(engine, e.runningAmount) },
  ];

  return (
    <aside className="vd-tdiff" aria-label={k('tdiff.title')}>
      <header>
        <strong>{k('tdiff.title')}</strong>
        <IconButton icon={X} label={k('tdiff.close')} onClick={onClose} />
      </header>
      <section className="vd-tdiff-baseline">
        <span className="vd-muted">{k('tdiff.baseline')}</span>
        {baseline ? (
          <span>{k('tdiff.baselineInfo', { label: baseline.label, n: baseline.items.length })}</span>
        ) : (
          <>
            <span>{k('tdiff.noBaseline')}</span>
            <span className="vd-muted">{k('tdiff.noBaselineHint')}</span>
          </>
        )}
        <div className="vd-tdiff-actions">
          <Button variant="primary" onClick={onCapture}>
            {baseline ? k('tdiff.recapture') : k('tdiff.capture')}
          </Button>
          {baseline && <Button onClick={() => void onRelease()}>{k('tdiff.release')}</Button>}
          <Button disabled={!diff || exporting} aria-busy={exporting} onClick={() => void onExport()}>
            {k('tdiff.pdf')}
          </Button>
        </div>
        {warning && <p className="vd-muted">{warning}</p>}
      </section>
      {!diff && <p>{k('tdiff.intro')}</p>}
      {diff && diff.ordered.length === 0 && <p>{k('tdiff.none')}</p>}
      {diff && diff.ordered.length > 0 && (
        <>
          <div className="vd-tdiff-chips">
            <span className="vd-tdiff-chip vd-tdiff-added">{k('tdiff.chipAdded', { n: diff.summary.addedCount })}</span>
            <span className="vd-tdiff-chip vd-tdiff-changed">{k('tdiff.chipChanged', { n: diff.summary.changedCount })}</span>
            <span className="vd-tdiff-chip vd-tdiff-removed">{k('tdiff.chipRemoved', { n: diff.summary.removedCount })}</span>
            <span className="vd-tdiff-chip">{k('tdiff.chipNet', { money: moneyText(engine, diff.summary.totalDeltaAmount) })}</span>
            <span className="vd-tdiff-chip">{k('tdiff.chipPercent', { percent: percentText(engine, diff.summary.amountChangePercent) })}</span>
          </div>
          <div className="vd-tdiff-table">
            <Table caption={k('tdiff.title')} columns={columns} rows={diff.ordered} rowKey={(e) => `${e.status}:${e.itemKey}`} />
          </div>
        </>
      )}
      {exportError && <p role="alert">{exportError}</p>}
    </aside>
  );
}
