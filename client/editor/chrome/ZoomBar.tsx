// The on-canvas zoom bar: its own 1.25 steps, the read-out (click = fit) and "화면 초기화".
import type { RefObject } from 'react';
import { ZOOM_BAR_STEP } from '../canvas/viewport';
import type { CanvasControls } from '../canvas/DrawingCanvas';
import { useT } from '../../core/i18n/i18n';

interface Props {
  readout: string;
  controls: RefObject<CanvasControls | null>;
}

export function ZoomBar({ readout, controls }: Props) {
  const t = useT();
  return (
    <div className="vd-zoombar" role="toolbar" aria-label={t('editor.zoomBar')}>
      <button type="button" className="vd-icon" aria-label="Zoom out" title="Zoom out" onClick={() => controls.current?.zoomOut(ZOOM_BAR_STEP)}>
        −
      </button>
      <button type="button" className="vd-zoom-readout" title="Fit" data-testid="zoom-readout" onClick={() => controls.current?.zoomReset()}>
        {readout}
      </button>
      <button type="button" className="vd-icon" aria-label="Zoom in" title="Zoom in" onClick={() => controls.current?.zoomIn(ZOOM_BAR_STEP)}>
        +
      </button>
      <button type="button" className="vd-button" onClick={() => controls.current?.zoomReset()}>
        {t('editor.fitView')}
      </button>
    </div>
  );
}
