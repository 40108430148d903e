// How a live session plugs into the editor view without the editor knowing about channels: it
// merges foreign markups into what is shown (never into the store, so never into autosave), hears
// the pointer and the own markups, and draws its layer over the canvas.
import type { ReactNode } from 'react';
import type { Annotation } from '../annotations/annotation';

export interface LiveCanvasView {
  viewport(): { zoom: number; panX: number; panY: number };
  canvasRect(): DOMRect | null;
  pageIndex: number;
}

export interface LiveEditorLink {
  /**
   * What the view shows for the file: the store's records with the live ones merged in. Foreign
   * markups the owner changed here (`ownerEdited`) keep the store's copy.
   */
  merge(store: readonly Annotation[], fileId: string, ownerEdited: ReadonlySet<string>): readonly Annotation[];
  /** The pointer over the page, in page coordinates. */
  onPointer(x: number, y: number, pageIndex: number): void;
  /** The user's own markups of the shown file, after every store change. */
  onOwnMarkups(records: readonly Annotation[]): void;
  /** Markups the delete command removed (an owner's delete of foreign ones reaches the others too). */
  onDeleted(ids: readonly string[]): void;
  /** Drawn above the canvas (remote cursors, the participants pile). */
  layer(view: LiveCanvasView): ReactNode;
}
