// The AI layers over the drawing: the estimator's detected regions, proposal and accepted
// measurements, the review findings by severity and the answers' locations, drawn each frame from
// the canvas's viewport. Only records of the page shown are drawn. While regions are shown or a
// proposal is edited the layer takes clicks (propose a region) and drags (move a vertex).
import { useEffect, useRef, type PointerEvent } from 'react';
import type { CanvasControls } from '../editor/canvas/DrawingCanvas';
import { insidePolygon } from '../editor/kernels/planeGeometry';
import { ACCEPTED_GREEN, ACCEPTED_LABEL, AI_VIOLET, ESTIMATE_ACCENT, LABEL_SHADOW, SEVERITY_COLOUR, WHITE, withAlpha } from './aiColours';
import { outputTypeOf, samePage, type Answer, type AxPage, type Finding, type Suggestion } from './axRecords';
import type { EstimatorState } from './useEstimator';

type Pt = { x: number; y: number };
const HANDLE_HIT_PX = 12;

export interface AiCanvasLayerProps {
  controls: React.RefObject<CanvasControls | null>;
  at: AxPage;
  pageSize: { width: number; height: number };
  estimator: EstimatorState;
  findings: readonly Finding[];
  answers: readonly Answer[];
  suggestions: readonly Suggestion[];
  hoveredFinding: string | null;
  /** Area and volume texts of the label boxes (the system's number format). */
  format(n: number): string;
}

function path(ctx: CanvasRenderingContext2D, points: readonly Pt[]) {
  ctx.beginPath();
  points.forEach((p, i) => (i === 0 ? ctx.moveTo(p.x, p.y) : ctx.lineTo(p.x, p.y)));
  ctx.closePath();
}

function centre(points: readonly Pt[]): Pt {
  const n = Math.max(1, points.length);
  return { x: points.reduce((s, p) => s + p.x, 0) / n, y: points.reduce((s, p) => s + p.y, 0) / n };
}

function pill(ctx: CanvasRenderingContext2D, text: string, x: number, y: number, colour: string) {
  ctx.font = '600 12px sans-serif';
  const width = ctx.measureText(text).width + 14;
  ctx.fillStyle = colour;
  ctx.beginPath();
  ctx.roundRect(x - width / 2, y - 10, width, 20, 10);
  ctx.fill();
  ctx.fillStyle = WHITE;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, x, y);
}

function labelBox(ctx: CanvasRenderingContext2D, at: Pt, line1: string, line2: string, colour: string) {
  ctx.font = '600 14px sans-serif';
  const w1 = ctx.measureText(line1).width;
  ctx.font = '500 12px sans-serif';
  const width = Math.max(w1, ctx.measureText(line2).width) + 24;
  ctx.save();
  ctx.shadowColor = LABEL_SHADOW;
  ctx.shadowBlur = 8;
  ctx.shadowOffsetY = 2;
  ctx.fillStyle = colour;
  ctx.beginPath();
  ctx.roundRect(at.x - width / 2, at.y - 22, width, 44, 12);
  ctx.fill();
  ctx.restore();
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = WHITE;
  ctx.font = '600 14px sans-serif';
  ctx.fillText(line1, at.x, at.y - 8);
  ctx.fillStyle = withAlpha(WHITE, 0.8);
  ctx.font = '500 12px sans-serif';
  ctx.fillText(line2, at.x, at.y + 10);
}

export function AiCanvasLayer(props: AiCanvasLayerProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const dragging = useRef<number | null>(null);

  const toScreen = (p: Pt): Pt => {
    const v = latest.current.controls.current?.viewport() ?? { zoom: 1, panX: 0, panY: 0 };
    return { x: p.x * v.zoom + v.panX, y: p.y * v.zoom + v.panY };
  };
  const toPage = (p: Pt): Pt => {
    const v = latest.current.controls.current?.viewport() ?? { zoom: 1, panX: 0, panY: 0 };
    return { x: (p.x - v.panX) / v.zoom, y: (p.y - v.panY) / v.zoom };
  };

  useEffect(() => {
    let frame = 0;
    let handle = 0;
    const draw = () => {
      handle = requestAnimationFrame(draw);
      frame += 1;
      const el = canvas.current;
      const rect = latest.current.controls.current?.canvasRect();
      const parent = el?.parentElement?.getBoundingClientRect();
      if (!el || !rect || !parent) return;
      const ratio = window.devicePixelRatio || 1;
      el.style.left = `${rect.left - parent.left}px`;
      el.style.top = `${rect.top - parent.top}px`;
      el.style.width = `${rect.width}px`;
      el.style.height = `${rect.height}px`;
      if (el.width !== Math.round(rect.width * ratio) || el.height !== Math.round(rect.height * ratio)) {
        el.width = Math.round(rect.width * ratio);
        el.height = Math.round(rect.height * ratio);
      }
      const ctx = el.getContext('2d');
      if (!ctx) return;
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
      ctx.clearRect(0, 0, rect.width, rect.height);
      paint(ctx, frame);
    };
    handle = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(handle);
  }, []);

  const paint = (ctx: CanvasRenderingContext2D, frame: number) => {
    const { estimator: e, findings, answers, suggestions, at, pageSize, hoveredFinding, format } = latest.current;
    const norm = (p: Pt) => toScreen({ x: p.x * pageSize.width, y: p.y * pageSize.height });
    // Detected regions, with a pulse at their centre.
    for (const region of e.detectedRegions) {
      const points = region.poly.map(toScreen);
      path(ctx, points);
      ctx.setLineDash([7, 5]);
      ctx.lineWidth = 1.5;
      ctx.strokeStyle = withAlpha(ESTIMATE_ACCENT, 0.55);
      ctx.fillStyle = withAlpha(ESTIMATE_ACCENT, 0.07);
      ctx.fill();
      ctx.stroke();
      ctx.setLineDash([]);
      const c = centre(points);
      const h = (frame % 108) / 108;
      ctx.fillStyle = ESTIMATE_ACCENT;
      ctx.beginPath();
      ctx.arc(c.x, c.y, 4, 0, Math.PI * 2);
      ctx.fill();
      if (h < 0.7) {
        ctx.strokeStyle = withAlpha(ESTIMATE_ACCENT, 0.8 * (1 - h / 0.7));
        ctx.beginPath();
        ctx.arc(c.x, c.y, 16 * (0.4 + 0.7 * h), 0, Math.PI * 2);
        ctx.stroke();
      }
    }
    for (const m of e.measurements) {
      if (!samePage(m.page, at)) continue;
      const points = m.poly.map(toScreen);
      path(ctx, points);
      ctx.lineWidth = 2;
      ctx.strokeStyle = ACCEPTED_GREEN;
      ctx.fillStyle = withAlpha(ACCEPTED_GREEN, 0.11);
      ctx.fill();
      ctx.stroke();
      labelBox(ctx, centre(points), `${format(m.area)} ㎡`, `× ${format(m.thickness)}m = ${format(m.vol)} ㎥`, ACCEPTED_LABEL);
    }
    const proposal = e.proposal;
    if (proposal && samePage(proposal.page, at)) {
      const points = proposal.poly.map(toScreen);
      path(ctx, points);
      ctx.lineWidth = 2.25;
      ctx.strokeStyle = ESTIMATE_ACCENT;
      ctx.fillStyle = withAlpha(ESTIMATE_ACCENT, 0.1);
      if (proposal.status === 'measuring') {
        ctx.setLineDash([12, 7]);
        ctx.lineDashOffset = -((frame * 0.9) % 1900);
      }
      ctx.fill();
      ctx.stroke();
      ctx.setLineDash([]);
      if (proposal.status !== 'measuring') {
        const radius = proposal.status === 'editing' ? 7 : 4.5;
        for (const p of points) {
          ctx.beginPath();
          ctx.arc(p.x, p.y, radius, 0, Math.PI * 2);
          ctx.fillStyle = WHITE;
          ctx.fill();
          ctx.strokeStyle = ESTIMATE_ACCENT;
          ctx.stroke();
        }
        labelBox(ctx, centre(points), `${format(proposal.area)} ㎡`, `× ${format(proposal.thickness)}m = ${format(proposal.vol)} ㎥`, ESTIMATE_ACCENT);
      }
    }
    for (const f of findings) {
      if (!samePage(f.page, at) || f.region.length < 2) continue;
      const colour = SEVERITY_COLOUR[f.severity];
      const points = f.region.map(norm);
      const hovered = hoveredFinding === f.id;
      path(ctx, points);
      ctx.setLineDash(hovered || f.status === 'accepted' ? [] : [7, 4]);
      ctx.lineWidth = hovered ? (f.status === 'accepted' ? 3 : 3.5) : f.status === 'accepted' ? 1.5 : 2;
      ctx.strokeStyle = colour;
      ctx.fillStyle = withAlpha(colour, hovered ? 0.2 : f.status === 'accepted' ? 0.06 : 0.1);
      ctx.save();
      if (hovered) {
        ctx.shadowColor = withAlpha(colour, 0.5);
        ctx.shadowBlur = 12;
      }
      ctx.fill();
      ctx.stroke();
      ctx.restore();
      ctx.setLineDash([]);
      const c = centre(points);
      pill(ctx, outputTypeOf(f), c.x, Math.min(...points.map((p) => p.y)) - 14, colour);
    }
    for (const s of suggestions) {
      if (!samePage(s.page, at) || s.evidence.polygon.length < 2) continue;
      const points = s.evidence.polygon.map(norm);
      const accepted = s.status !== 'pending';
      path(ctx, points);
      ctx.setLineDash(accepted ? [] : [8, 5]);
      ctx.lineWidth = accepted ? 1.5 : 2;
      ctx.strokeStyle = accepted ? withAlpha(AI_VIOLET, 0.6) : AI_VIOLET;
      ctx.fillStyle = withAlpha(AI_VIOLET, accepted ? 0.05 : 0.08);
      ctx.fill();
      ctx.stroke();
      ctx.setLineDash([]);
      const c = centre(points);
      ctx.font = '600 14px sans-serif';
      const width = ctx.measureText(s.result.displayText).width + 12;
      ctx.fillStyle = withAlpha(AI_VIOLET, accepted ? 0.85 : 0.9);
      ctx.beginPath();
      ctx.roundRect(c.x - width / 2, c.y - 13, width, 26, 4);
      ctx.fill();
      ctx.fillStyle = WHITE;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.fillText(s.result.displayText, c.x, c.y);
    }
    const pulse = (Math.sin(0.08 * frame) + 1) / 2;
    for (const answer of answers) {
      if (!samePage(answer.page, at)) continue;
      for (const location of answer.locations) {
        if (location.region && location.region.length >= 2) {
          path(ctx, location.region.map(norm));
          ctx.setLineDash([8, 5]);
          ctx.lineWidth = 2;
          ctx.strokeStyle = AI_VIOLET;
          ctx.fillStyle = withAlpha(AI_VIOLET, 0.06);
          ctx.fill();
          ctx.stroke();
          ctx.setLineDash([]);
        }
        const p = norm(location.point);
        ctx.strokeStyle = withAlpha(AI_VIOLET, 0.5 * (1 - pulse) + 0.15);
        ctx.beginPath();
        ctx.arc(p.x, p.y, 9 + 8 * pulse, 0, Math.PI * 2);
        ctx.stroke();
        ctx.beginPath();
        ctx.arc(p.x, p.y, 5, 0, Math.PI * 2);
        ctx.fillStyle = AI_VIOLET;
        ctx.fill();
        ctx.lineWidth = 1.5;
        ctx.strokeStyle = WHITE;
        ctx.stroke();
        if (location.label) pill(ctx, location.label, p.x + 17 + ctx.measureText(location.label).width / 2, p.y - 10, withAlpha(AI_VIOLET, 0.92));
      }
    }
  };

  const e = props.estimator;
  const interactive = e.detectedRegions.length > 0 || e.proposal?.status === 'editing';
  const local = (event: PointerEvent<HTMLCanvasElement>): Pt => {
    const rect = event.currentTarget.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  };

  return (
    <canvas
      ref={canvas}
      className="vd-ai-layer"
      data-testid="ai-layer"
      style={{ pointerEvents: interactive ? 'auto' : 'none' }}
      onPointerDown={(event) => {
        const at = local(event);
        const estimator = latest.current.estimator;
        const proposal = estimator.proposal;
        if (proposal?.status === 'editing') {
          const index = proposal.poly.map(toScreen).findIndex((p) => Math.hypot(p.x - at.x, p.y - at.y) <= HANDLE_HIT_PX);
          if (index >= 0) {
            dragging.current = index;
            event.currentTarget.setPointerCapture(event.pointerId);
          }
          return;
        }
        // The topmost region first.
        const hit = [...estimator.detectedRegions].reverse().find((r) => insidePolygon(at, r.poly.map(toScreen)));
        if (hit) estimator.propose(hit.id);
      }}
      onPointerMove={(event) => {
        if (dragging.current === null) return;
        latest.current.estimator.moveVertex(dragging.current, toPage(local(event)));
      }}
      onPointerUp={() => {
        dragging.current = null;
      }}
    />
  );
}
