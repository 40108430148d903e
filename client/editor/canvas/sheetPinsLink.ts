// How workflow records pinned on a sheet (inspection items, RFIs) plug into the editor view
// without the editor knowing about them: pins drawn on the canvas, a click on one, a panel of
// their own over the canvas that may take the next click on the page (placing a new pin) and
// show a pin (its page, centred).
import type { ReactNode } from 'react';
import type { CanvasPin } from '../kernels/canvasPins';

export interface SheetPinsView {
  pageIndex: number;
  /** Shows the page and centres the view on the point, at the current zoom but at least 0.5. */
  show(pageIndex: number, at: { x: number; y: number }): void;
  /** A transparent layer over the canvas takes the next click; `onPick` gets the page point. */
  pick(onPick: ((at: { pageIndex: number; x: number; y: number }) => void) | null): void;
  picking: boolean;
}

export interface SheetPinsLink {
  pins: readonly CanvasPin[];
  onPinClick(id: string): void;
  /** Drawn over the canvas region (the panel, forms). */
  layer(view: SheetPinsView): ReactNode;
}
