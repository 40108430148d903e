// The items of the open drawing and their pins: an item belongs to the open chain when its chain
// is one of the chain's versions or it was pinned on the open sheet itself.
import type { IssueRow } from './issueModel';
import { normalStatus, type IssueStatus } from './issueModel';

/** Pin colours of the statuses (the canvas and the PDF pin pages draw them; chips use the same tokens). */
export const ISSUE_PIN_COLOURS: Record<IssueStatus, string> = {
  open: '#ef4444',
  inProgress: '#f59e0b',
  ready: '#3b82f6',
  closed: '#22c55e',
};

export interface SheetScope {
  sheetId: string;
  /** The ids of every version of the open sheet's chain (its chain id is the first's). */
  chainIds: ReadonlySet<string>;
}

export function onSheet(issue: IssueRow, scope: SheetScope): boolean {
  return issue.sheet_id === scope.sheetId || (issue.chain_id !== null && scope.chainIds.has(issue.chain_id));
}

export interface IssuePin {
  id: string;
  number: number;
  status: IssueStatus;
  pageIndex: number;
  x: number;
  y: number;
  stampCode?: string;
}

/** Pins of the items on the open chain that carry a full pin; the stamp code when the type is known. */
export function issuePins(issues: readonly IssueRow[], scope: SheetScope, stampCodes: ReadonlyMap<string, string>): IssuePin[] {
  return issues.flatMap((issue) => {
    if (!onSheet(issue, scope) || issue.pin_x === null || issue.pin_y === null) return [];
    const code = issue.stamp_id ? stampCodes.get(issue.stamp_id) : undefined;
    const pin: IssuePin = {
      id: issue.id,
      number: issue.number,
      status: normalStatus(issue.status),
      pageIndex: issue.page_index ?? 0,
      x: issue.pin_x,
      y: issue.pin_y,
    };
    return [code ? { ...pin, stampCode: code } : pin];
  });
}

/** The pin's text: the type code when present, else the number. */
export function pinText(pin: IssuePin): string {
  return pin.stampCode ?? String(pin.number);
}

export function pinTooltip(pin: IssuePin): string {
  return pin.stampCode ? `${pin.stampCode} · #${pin.number}` : `#${pin.number}`;
}
