// "버전 비교": the red/blue pixel compare of two open drawings, with an overlay display and swipe
// and blink views of the two rasters. The classification runs in a worker; the interface stays live.
import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { CompareStyle } from '../../core/engine/versions';
import { useT } from '../../core/i18n/i18n';
import { Button } from '../../core/ui/Button';
import { IconButton } from '../../core/ui/IconButton';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import type { OpenFile } from '../files/fileSet';
import { runCompare, type CompareRun } from './compareRunner';

const BLINK_MS = 600;
const DEFAULT_THRESHOLD = 160;

type View = 'result' | 'swipe' | 'blink';

interface Choice {
  fileId: string;
  page: number;
}

interface Props {
  files: readonly OpenFile[];
  activeId: string | null;
  /** A project drawing: one sheet at a time, so there is nothing to compare it with here. */
  inProject: boolean;
  onClose(): void;
}

/** The choice kept on an existing file and page; the active (else first) file otherwise. */
function clampChoice(choice: Choice | null, files: readonly OpenFile[], activeId: string | null): Choice | null {
  const file = files.find((f) => f.id === choice?.fileId) ?? files.find((f) => f.id === activeId) ?? files[0];
  if (!file) return null;
  const page = file.id === choice?.fileId ? Math.min(choice.page, file.pageCount - 1) : 0;
  return { fileId: file.id, page: Math.max(0, page) };
}

function SideChoice({ label, files, choice, onChange }: { label: string; files: readonly OpenFile[]; choice: Choice; onChange(c: Choice): void }) {
  const t = useT();
  const file = files.find((f) => f.id === choice.fileId);
  return (
    <fieldset className="vd-compare-side">
      <legend>{label}</legend>
      <select aria-label={label} value={choice.fileId} onChange={(e) => onChange({ fileId: e.target.value, page: 0 })}>
        {files.map((f) => (
          <option key={f.id} value={f.id}>
            {f.fileName}
          </option>
        ))}
      </select>
      {file && file.pageCount > 1 && (
        <select
          aria-label={`${label} ${t('compare.page', { n: '' }).trim()}`}
          value={choice.page}
          onChange={(e) => onChange({ ...choice, page: Number(e.target.value) })}
        >
          {Array.from({ length: file.pageCount }, (_, i) => (
            <option key={i} value={i}>
              {t('compare.page', { n: i + 1 })}
            </option>
          ))}
        </select>
      )}
    </fieldset>
  );
}

function useBlink(on: boolean): boolean {
  const [second, setSecond] = useState(false);
  useEffect(() => {
    if (!on) return setSecond(false);
    const timer = setInterval(() => setSecond((s) => !s), BLINK_MS);
    return () => clearInterval(timer);
  }, [on]);
  return second;
}

function ResultCanvas({ run, view, split, showAfter }: { run: CompareRun; view: View; split: number; showAfter: boolean }) {
  const t = useT();
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const target = canvas.current;
    const ctx = target?.getContext('2d');
    if (!target || !ctx) return;
    target.width = run.width;
    target.height = run.height;
    if (view === 'result') return ctx.putImageData(run.overlay, 0, 0);
    if (view === 'blink') return ctx.putImageData(showAfter ? run.after : run.before, 0, 0);
    const at = Math.round((run.width * split) / 100);
    ctx.putImageData(run.before, 0, 0);
    if (at < run.width) ctx.putImageData(run.after, 0, 0, at, 0, run.width - at, run.height);
  }, [run, view, split, showAfter]);
  return <canvas ref={canvas} className="vd-compare-canvas" role="img" aria-label={t('compare.result')} />;
}

export function ComparePanel({ files, activeId, inProject, onClose }: Props) {
  const t = useT();
  const [before, setBefore] = useState<Choice | null>(null);
  const [after, setAfter] = useState<Choice | null>(null);
  const [threshold, setThreshold] = useState(DEFAULT_THRESHOLD);
  const [fullResolution, setFullResolution] = useState(false);
  const [style, setStyle] = useState<CompareStyle>('classes');
  const [view, setView] = useState<View>('result');
  const [split, setSplit] = useState(50);
  const [running, setRunning] = useState(false);
  const [failed, setFailed] = useState(false);
  const [run, setRun] = useState<CompareRun | null>(null);
  const showAfter = useBlink(run !== null && view === 'blink');
  const current = useRef(0);

  const beforeChoice = clampChoice(before, files, activeId);
  const afterChoice = clampChoice(after, files, activeId);
  const enough = files.length >= 2;

  const compare = async () => {
    if (!beforeChoice || !afterChoice) return;
    const token = ++current.current;
    const first = files.find((f) => f.id === beforeChoice.fileId)!;
    const second = files.find((f) => f.id === afterChoice.fileId)!;
    setRunning(true);
    setFailed(false);
    try {
      const result = await runCompare(
        { doc: first.doc, pageIndex: beforeChoice.page },
        { doc: second.doc, pageIndex: afterChoice.page },
        { threshold, style, fullResolution },
      );
      if (token === current.current) setRun(result);
    } catch (error) {
      diagnostics().warn('compare', 'compare failed', { error: String(error) });
      if (token === current.current) {
        setRun(null);
        setFailed(true);
      }
    } finally {
      if (token === current.current) setRunning(false);
    }
  };

  return (
    <aside className="vd-compare" aria-label={t('compare.title')}>
      <header>
        <strong>{t('compare.title')}</strong>
        <IconButton icon={X} label={t('compare.close')} onClick={onClose} />
      </header>
      {inProject && <p className="vd-muted">{t('compare.projectNote')}</p>}
      {!inProject && !enough && <p className="vd-muted">{t('compare.needTwo')}</p>}
      {!inProject && enough && beforeChoice && afterChoice && (
        <>
          <div className="vd-compare-sides">
            <SideChoice label={t('compare.before')} files={files} choice={beforeChoice} onChange={setBefore} />
            <SideChoice label={t('compare.after')} files={files} choice={afterChoice} onChange={setAfter} />
          </div>
          <label className="vd-compare-row">
            {t('compare.sensitivity')}
            <input type="range" min={80} max={220} value={threshold} onChange={(e) => setThreshold(Number(e.target.value))} />
            <output>{threshold}</output>
          </label>
          <label className="vd-compare-row">
            <input type="checkbox" checked={fullResolution} onChange={(e) => setFullResolution(e.target.checked)} />
            {t('compare.fullResolution')}
          </label>
          <div className="vd-compare-row" role="radiogroup" aria-label={t('compare.style')}>
            {(['classes', 'overlay'] as const).map((s) => (
              <label key={s}>
                <input type="radio" name="vd-compare-style" checked={style === s} onChange={() => setStyle(s)} />
                {t(s === 'classes' ? 'compare.styleClasses' : 'compare.styleOverlay')}
              </label>
            ))}
          </div>
          <Button variant="primary" disabled={running} aria-busy={running} onClick={() => void compare()}>
            {running ? t('compare.running') : t('compare.run')}
          </Button>
        </>
      )}
      {failed && <p role="alert">{t('compare.failed')}</p>}
      {run && !failed && (
        <>
          <div className="vd-compare-readout" aria-live="polite">
            <span>{t('compare.counts', { added: run.counts.added, removed: run.counts.removed })}</span>
            <span>{t('compare.ratio', { pct: (run.counts.changeRatio * 100).toFixed(1) })}</span>
          </div>
          <div className="vd-compare-legend">
            <span className="vd-compare-key vd-compare-removed">{t('compare.removed')}</span>
            <span className="vd-compare-key vd-compare-added">{t('compare.added')}</span>
            {style === 'overlay' && <span className="vd-compare-key vd-compare-both">{t('compare.both')}</span>}
          </div>
          <div className="vd-compare-row" role="radiogroup" aria-label={t('compare.view')}>
            {(['result', 'swipe', 'blink'] as const).map((v) => (
              <label key={v}>
                <input type="radio" name="vd-compare-view" checked={view === v} onChange={() => setView(v)} />
                {t(v === 'result' ? 'compare.viewResult' : v === 'swipe' ? 'compare.viewSwipe' : 'compare.viewBlink')}
              </label>
            ))}
          </div>
          {view === 'swipe' && (
            <input type="range" min={0} max={100} value={split} aria-label={t('compare.swipe')} onChange={(e) => setSplit(Number(e.target.value))} />
          )}
          <ResultCanvas run={run} view={view} split={split} showAfter={showAfter} />
        </>
      )}
    </aside>
  );
}
