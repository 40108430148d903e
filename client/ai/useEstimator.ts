// The AI estimator's state: one analysis of the page (the model's, or the server's built-in
// analyser's), the detected regions, one proposal at a time with its outline and its numbers from
// the same region, editing on a calibrated page only, and the accepted measurements. Everything
// belongs to the page it was asked for and is dropped when the view moves to another page or file.
import { useCallback, useEffect, useRef, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { uiText } from '../core/i18n/i18n';
import type { Engine } from '../core/engine/engine';
import type { Calibration, PagePoint } from '../core/engine/measure';
import { createAnnotation } from '../editor/annotations/newAnnotation';
import type { Annotation } from '../editor/annotations/annotation';
import type { DrawingDocument } from '../editor/documents/drawingDocument';
import { AXNoCredentialError, type AxProxy } from './axProxy';
import { samePage, type Analysis, type AxPage } from './axRecords';
import { ESTIMATE_MARKUP_STYLE } from './aiColours';
import { ANALYSIS_IMAGE_SIDE, pageImage, pageSizeOf } from './pageRequest';
import { readAnalysis } from './readAnswers';

export const DEFAULT_THICKNESS_M = 0.24;
export const PROPOSAL_DELAY_MS = 500;
export const ANALYSIS_DEBOUNCE_MS = 300;
export const PRIMARY_ID = '__primary__';

export type AnalysisStatus = 'idle' | 'analyzing' | 'ready' | 'error' | 'no-credential';

export interface Proposal {
  status: 'measuring' | 'proposed' | 'editing';
  regionId: string;
  label: string;
  poly: PagePoint[];
  area: number;
  thickness: number;
  vol: number;
  conf: number;
  evidence: string;
  edited: boolean;
  page: AxPage;
}

export interface AcceptedMeasurement {
  id: string;
  regionId: string;
  label: string;
  poly: PagePoint[];
  area: number;
  thickness: number;
  vol: number;
  evidence: string;
  source: 'ai';
  page: AxPage;
}

export interface EstimatorOptions {
  engine: Engine | null;
  proxy: AxProxy | null;
  doc: DrawingDocument | null;
  /** The page shown now; null while no drawing is ready. */
  at: AxPage | null;
  calibration: Calibration | null;
  /** Adds an accepted result as a markup on its page; false when the editor refuses edits. */
  addMarkup(annotation: Annotation, at: AxPage): boolean;
  setStatus(text: string): void;
}

interface Snapshot {
  analysis: Analysis | null;
  status: AnalysisStatus;
  error: string;
  detectionVisible: boolean;
  proposal: Proposal | null;
  measurements: AcceptedMeasurement[];
  lastAccepted: boolean;
}

const INITIAL: Snapshot = {
  analysis: null,
  status: 'idle',
  error: '',
  detectionVisible: false,
  proposal: null,
  measurements: [],
  lastAccepted: false,
};

const toPage = (points: readonly { x: number; y: number }[], size: { width: number; height: number }): PagePoint[] =>
  points.map((p) => ({ x: p.x * size.width, y: p.y * size.height }));

export function useEstimator(options: EstimatorOptions) {
  const [state, setState] = useState<Snapshot>(INITIAL);
  const latest = useRef({ options, state });
  latest.current = { options, state };
  const inFlight = useRef(false);
  const scheduled = useRef<ReturnType<typeof setTimeout> | null>(null);
  const proposing = useRef<ReturnType<typeof setTimeout> | null>(null);

  // A new page or file starts over: nothing asked for another page stays.
  const pageId = options.at ? `${options.at.fileId}:${options.at.pageIndex}` : '';
  useEffect(() => {
    setState(INITIAL);
    return () => {
      if (scheduled.current) clearTimeout(scheduled.current);
      if (proposing.current) clearTimeout(proposing.current);
    };
  }, [pageId]);

  const run = useCallback(async () => {
    const { proxy, doc, at } = latest.current.options;
    if (!doc || !at || inFlight.current) return;
    const size = pageSizeOf(doc, at.pageIndex);
    if (!size) return;
    inFlight.current = true;
    setState((s) => ({ ...s, status: 'analyzing', error: '' }));
    try {
      if (!proxy) throw new Error(uiText('ai.signInNeeded'));
      const image = await pageImage(doc, at.pageIndex, ANALYSIS_IMAGE_SIDE);
      const content = doc.getPageContent?.(at.pageIndex);
      diagnostics().info('ai', uiText('estimator.analyzeLog', { kb: Math.round(image.length / 1024), w: Math.round(size.width), h: Math.round(size.height) }));
      const body = await proxy.requestAnalysis({ pageImageBase64: image, pageSizePt: size, ...(content ?? {}) });
      const analysis = readAnalysis(body, at);
      // An answer for a page the view has left is dropped.
      if (!samePage(latest.current.options.at, at)) return;
      setState((s) => ({ ...s, analysis, status: 'ready' }));
    } catch (error) {
      if (!samePage(latest.current.options.at, at)) return;
      if (error instanceof AXNoCredentialError) setState((s) => ({ ...s, status: 'no-credential', error: error.message }));
      else setState((s) => ({ ...s, status: 'error', error: error instanceof Error ? error.message : String(error) }));
    } finally {
      inFlight.current = false;
    }
  }, []);

  const analyze = useCallback(() => {
    if (scheduled.current) clearTimeout(scheduled.current);
    scheduled.current = setTimeout(() => {
      scheduled.current = null;
      void run();
    }, ANALYSIS_DEBOUNCE_MS);
  }, [run]);

  const pageSize = (): { width: number; height: number } => {
    const { doc, at } = latest.current.options;
    return (doc && at && pageSizeOf(doc, at.pageIndex)) || { width: 1000, height: 700 };
  };

  const propose = useCallback((regionId: string) => {
    const { analysis } = latest.current.state;
    const at = latest.current.options.at;
    if (!analysis || !at || !samePage(analysis.page, at)) return;
    const byPrimary = regionId === PRIMARY_ID || regionId === 'deck';
    const primary = analysis.primary;
    if (byPrimary && !primary) {
      latest.current.options.setStatus(uiText('estimator.noPrimary'));
      return;
    }
    const region = analysis.regions.find((r) => r.id === (byPrimary ? primary!.regionId : regionId));
    // Outline and numbers come from one region: an id the analysis does not hold proposes nothing.
    if (!region) return;
    const isPrimary = primary !== undefined && region.id === primary.regionId;
    const thickness = primary && primary.thicknessM !== 0 ? primary.thicknessM : DEFAULT_THICKNESS_M;
    const area = isPrimary ? primary.areaSqm : region.areaSqm;
    const numbers = isPrimary
      ? { area, vol: primary.volumeM3, conf: primary.confidence, evidence: primary.evidence }
      : {
          area,
          vol: area * thickness,
          conf: region.confidence,
          evidence: uiText('estimator.regionEvidence', {
            label: region.label || uiText('estimator.regionFallback'),
            dimensions: region.dimensionsUsed.length > 0 ? region.dimensionsUsed.join(', ') : uiText('estimator.dimensionsUnknown'),
            area: area.toFixed(1),
          }),
        };
    const proposal: Proposal = {
      status: 'measuring',
      regionId: region.id,
      label: region.label || uiText('estimator.defaultLabel'),
      poly: toPage(region.polygon, pageSize()),
      area: 0,
      thickness,
      vol: 0,
      conf: numbers.conf,
      evidence: numbers.evidence,
      edited: false,
      page: at,
    };
    setState((s) => ({ ...s, detectionVisible: false, lastAccepted: false, proposal }));
    if (proposing.current) clearTimeout(proposing.current);
    proposing.current = setTimeout(() => {
      setState((s) =>
        s.proposal && s.proposal.status === 'measuring' && s.proposal.regionId === region.id
          ? { ...s, proposal: { ...s.proposal, status: 'proposed', area: numbers.area, vol: numbers.vol } }
          : s,
      );
    }, PROPOSAL_DELAY_MS);
  }, []);

  const toggleEdit = useCallback(() => {
    const { proposal } = latest.current.state;
    if (!proposal || proposal.status === 'measuring') return;
    // Areas from moved vertices need the page's scale: without it they would be computed at 1:1.
    if (proposal.status === 'proposed' && !latest.current.options.calibration) {
      latest.current.options.setStatus(uiText('estimator.editNeedsScale'));
      return;
    }
    setState((s) => (s.proposal ? { ...s, proposal: { ...s.proposal, status: s.proposal.status === 'editing' ? 'proposed' : 'editing' } } : s));
  }, []);

  const moveVertex = useCallback((index: number, point: PagePoint) => {
    const { engine, calibration } = latest.current.options;
    const { proposal } = latest.current.state;
    if (!proposal || proposal.status !== 'editing' || !engine || !calibration) return;
    const poly = proposal.poly.map((p, i) => (i === index ? point : p));
    const measured = engine.measure.measureArea(poly, calibration, 'sqm');
    const area = measured?.valueInSqm ?? proposal.area;
    setState((s) => (s.proposal ? { ...s, proposal: { ...s.proposal, poly, area, vol: area * s.proposal.thickness, edited: true } } : s));
  }, []);

  const accept = useCallback((): AcceptedMeasurement | null => {
    const { proposal } = latest.current.state;
    const { engine, addMarkup, setStatus } = latest.current.options;
    if (!proposal || proposal.status === 'measuring' || !engine) return null;
    const f = (n: number) => engine.measure.formatQuantity(n, false);
    const annotation = createAnnotation({
      type: 'ai-suggestion',
      source: 'ai',
      status: 'accepted',
      pageIndex: proposal.page.pageIndex,
      fileId: proposal.page.fileId,
      geometry: { type: 'polygon', points: proposal.poly },
      style: ESTIMATE_MARKUP_STYLE,
      label: `${proposal.label} · ${f(proposal.area)} ㎡ · ${f(proposal.vol)} ㎥`,
      subject: proposal.label,
      payload: { kind: 'ax-measurement', valueInSqm: proposal.area, volumeM3: proposal.vol, thicknessM: proposal.thickness, evidence: proposal.evidence },
    });
    if (!addMarkup(annotation, proposal.page)) return null;
    const measurement: AcceptedMeasurement = {
      id: `m${Date.now()}`,
      regionId: proposal.regionId,
      label: proposal.label,
      poly: proposal.poly,
      area: proposal.area,
      thickness: proposal.thickness,
      vol: proposal.vol,
      evidence: proposal.evidence,
      source: 'ai',
      page: proposal.page,
    };
    setState((s) => ({
      ...s,
      proposal: null,
      lastAccepted: true,
      measurements: [...s.measurements.filter((m) => m.regionId !== measurement.regionId), measurement],
    }));
    setStatus(uiText('estimator.acceptedStatus'));
    return measurement;
  }, []);

  const reject = useCallback(() => setState((s) => ({ ...s, proposal: null })), []);
  const toggleDetection = useCallback(() => setState((s) => ({ ...s, detectionVisible: !s.detectionVisible })), []);
  const removeMeasurement = useCallback((id: string) => setState((s) => ({ ...s, measurements: s.measurements.filter((m) => m.id !== id) })), []);

  const size = options.doc && options.at ? pageSizeOf(options.doc, options.at.pageIndex) : null;
  const detectedRegions =
    state.detectionVisible && state.analysis
      ? state.analysis.regions
          .filter((r) => !state.measurements.some((m) => m.regionId === r.id))
          .map((r) => ({ id: r.id, label: r.label, poly: toPage(r.polygon, size ?? { width: 1000, height: 700 }) }))
      : [];
  const detectedScale = state.analysis?.scale && options.engine ? options.engine.measure.parseDetectedScale(state.analysis.scale) : null;

  return {
    ...state,
    detectedScale,
    scaleConfidence: state.analysis?.scaleConfidence ?? 0,
    detectedCount: state.analysis?.regions.length ?? 0,
    detectedRegions,
    analyze,
    propose,
    toggleEdit,
    moveVertex,
    accept,
    reject,
    toggleDetection,
    removeMeasurement,
  };
}

export type EstimatorState = ReturnType<typeof useEstimator>;
