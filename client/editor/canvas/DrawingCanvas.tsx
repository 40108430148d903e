// The <canvas> of the editor: React hands it the page and the annotations; the controller draws.
import { useEffect, useImperativeHandle, useRef, type Ref } from 'react';
import type { ReviewStatusRow } from '../../core/engine/annotations';
import type { Annotation } from '../annotations/annotation';
import type { DrawingDocument } from '../documents/drawingDocument';
import { CanvasController, type ViewInfo } from './canvasController';
import type { ContentSnapper } from './contentSnapper';
import { readTheme, watchTheme } from './theme';
import type { CanvasTool, ToolHost } from './tool';
import type { CanvasPin } from '../kernels/canvasPins';

export interface CanvasControls {
  zoomIn(step?: number): void;
  zoomOut(step?: number): void;
  zoomReset(): void;
  /** Puts the active tool back to its initial state (Escape). */
  resetTool(): void;
  viewport(): { zoom: number; panX: number; panY: number };
  canvasRect(): DOMRect | null;
  /** Centres the view on a page point (zooming in to at least 50 %). */
  centreOn(page: { x: number; y: number }): void;
}

interface Props {
  doc: DrawingDocument | null;
  pageIndex: number;
  annotations: readonly Annotation[];
  reviewStatuses: readonly ReviewStatusRow[];
  onViewChange(info: ViewInfo): void;
  controls: Ref<CanvasControls>;
  tool: CanvasTool | null;
  toolHost: ToolHost;
  selection: ReadonlySet<string>;
  panTool: boolean;
  contentSnapper: ContentSnapper | null;
  /** Colours by layer name, for markups without a stroke colour of their own. */
  layerColours?: ReadonlyMap<string, string>;
  /** Pins above the markups (inspection items, RFIs). */
  pins?: readonly CanvasPin[];
}

const NO_PINS: readonly CanvasPin[] = [];

export function DrawingCanvas({
  doc,
  pageIndex,
  annotations,
  reviewStatuses,
  onViewChange,
  controls,
  tool,
  toolHost,
  selection,
  panTool,
  contentSnapper,
  layerColours,
  pins = NO_PINS,
}: Props) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const controllerRef = useRef<CanvasController | null>(null);
  const onViewChangeRef = useRef(onViewChange);
  onViewChangeRef.current = onViewChange;

  useEffect(() => {
    const controller = new CanvasController(canvasRef.current!, { onViewChange: (info) => onViewChangeRef.current(info) });
    controller.setTheme(readTheme());
    const unwatch = watchTheme((theme) => controller.setTheme(theme));
    controllerRef.current = controller;
    return () => {
      unwatch();
      controller.destroy();
      controllerRef.current = null;
    };
  }, []);

  useEffect(() => controllerRef.current?.setPage(doc, pageIndex), [doc, pageIndex]);
  useEffect(() => controllerRef.current?.setAnnotations(annotations), [annotations]);
  useEffect(() => controllerRef.current?.setReviewStatuses(reviewStatuses), [reviewStatuses]);
  useEffect(() => controllerRef.current?.setTool(tool), [tool]);
  useEffect(() => controllerRef.current?.setToolHost(toolHost), [toolHost]);
  useEffect(() => controllerRef.current?.setSelection(selection), [selection]);
  useEffect(() => controllerRef.current?.setPins(pins), [pins]);
  useEffect(() => controllerRef.current?.setPanTool(panTool), [panTool]);
  useEffect(() => controllerRef.current?.setContentSnapper(contentSnapper), [contentSnapper]);
  useEffect(() => {
    if (layerColours) controllerRef.current?.setLayerColours(layerColours);
  }, [layerColours]);

  useImperativeHandle(controls, () => ({
    zoomIn: (step) => controllerRef.current?.zoomIn(step),
    zoomOut: (step) => controllerRef.current?.zoomOut(step),
    zoomReset: () => controllerRef.current?.zoomReset(),
    resetTool: () => controllerRef.current?.resetTool(),
    viewport: () => controllerRef.current?.viewport() ?? { zoom: 1, panX: 0, panY: 0 },
    canvasRect: () => canvasRef.current?.getBoundingClientRect() ?? null,
    centreOn: (page) => controllerRef.current?.centerOn(page),
  }));

  return <canvas ref={canvasRef} className="vd-canvas" data-testid="drawing-canvas" />;
}
