// How a feature's panel (the approval line, the project chat) plugs into the editor view without the
// editor knowing the feature: a switch on the tool rail, and a panel drawn over the canvas region
// that sees the selection and the open page, may take the next click on the page, shows a spot and
// hands back review statuses the server has already set.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ReviewStatus } from '../annotations/annotation';

export interface PagePoint {
  pageIndex: number;
  x: number;
  y: number;
}

export interface EditorPanelView {
  /** The page shown now (0-based); null until a drawing is open. */
  pageIndex: number | null;
  /** Ids of the markups selected on the canvas. */
  selection: readonly string[];
  /** The centre of the canvas in page units; null until a drawing is shown. */
  centre(): PagePoint | null;
  /**
   * Arms a capture: the next click on the page goes to `onPick` (null disarms). Escape or another
   * capture cancels it, and `onCancel` hears of that.
   */
  pick(onPick: ((at: PagePoint) => void) | null, onCancel?: () => void): void;
  picking: boolean;
  /** Shows the page and centres the view on the point. */
  show(at: PagePoint): void;
  /**
   * Review statuses the server has set on these markups: shown at once, not recorded for undo and
   * not sent again.
   */
  reviewChanged(statuses: ReadonlyMap<string, ReviewStatus>): void;
  /** One line for the editor's status line. */
  setStatus(message: string): void;
}

export interface EditorPanelLink {
  id: string;
  /** The rail switch's label. */
  label: string;
  icon: LucideIcon;
  render(view: EditorPanelView, close: () => void): ReactNode;
}
