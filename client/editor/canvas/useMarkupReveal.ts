// Showing a markup: its file's page is chosen and the view centred on it. A markup asked for from
// outside (the project's "도면에서 보기") is selected and shown once, as soon as it has arrived; a
// pinned spot (a chat message's drawing location) is shown once the drawing is ready.
import { useCallback, useEffect, useRef, type RefObject } from 'react';
import { DEFAULT_FILE_ID, type Annotation, type Point } from '../annotations/annotation';
import type { FileSet } from '../files/fileSet';
import { boundingCentre } from '../kernels/boundingCentre';
import type { CanvasControls } from './DrawingCanvas';

export interface MarkupRevealOptions {
  fileSet: FileSet;
  chooseSheet(fileId: string, pageIndex: number): void;
  controls: RefObject<CanvasControls | null>;
  /** The page shown now. */
  page: number;
  /** The markup to show once it is among `shown`; null for none. */
  focusMarkupId: string | null;
  /** A spot on a page of the sheet's drawing to centre on once; null for none. */
  focusPin?: PagePin | null;
  ready: boolean;
  shown: readonly Annotation[];
  select(ids: Iterable<string>): void;
}

/** A point of a page of the sheet's own drawing, in page coordinates. */
export interface PagePin {
  pageIndex: number;
  x: number;
  y: number;
}

export function useMarkupReveal(options: MarkupRevealOptions) {
  const { fileSet, chooseSheet, controls, page, focusMarkupId, focusPin = null, ready, shown, select } = options;
  const shownPage = useRef(page);
  shownPage.current = page;
  /** Shows a file's page and centres the view on a page point. */
  const reveal = useCallback(
    (fileId: string, pageIndex: number, at: Point) => {
      if (fileId !== fileSet.snapshot().activeId || pageIndex !== shownPage.current) chooseSheet(fileId, pageIndex);
      // After React has handed the canvas its (possibly new) page.
      setTimeout(() => controls.current?.centreOn(at), 0);
    },
    [fileSet, chooseSheet, controls],
  );
  const focused = useRef<string | null>(null);
  useEffect(() => {
    if (!focusMarkupId || focused.current === focusMarkupId || !ready) return;
    const target = shown.find((a) => a.id === focusMarkupId);
    if (!target) return;
    focused.current = focusMarkupId;
    select([target.id]);
    const centre = boundingCentre(target);
    if (centre) reveal(target.fileId ?? DEFAULT_FILE_ID, target.pageIndex, centre);
  }, [focusMarkupId, shown, ready, reveal, select]);
  const pinned = useRef<PagePin | null>(null);
  useEffect(() => {
    if (!focusPin || pinned.current === focusPin || !ready) return;
    pinned.current = focusPin;
    reveal(DEFAULT_FILE_ID, focusPin.pageIndex, { x: focusPin.x, y: focusPin.y });
  }, [focusPin, ready, reveal]);
  return reveal;
}
