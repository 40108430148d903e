import { describe, expect, it } from 'vitest';
import type { IssueRow } from './issueModel';
import { issuePins, pinText, pinTooltip } from './issuePins';

const row = (number: number, fields: Partial<IssueRow>): IssueRow =>
  ({
    id: `i${number}`,
    number,
    status: 'open',
    sheet_id: 'other',
    chain_id: 'other',
    page_index: 0,
    pin_x: 1,
    pin_y: 2,
    stamp_id: null,
    ...fields,
  }) as IssueRow;

describe('pins of the open drawing', () => {
  const scope = { sheetId: 's2', chainIds: new Set(['s1', 's2']) };
  const stamps = new Map([['t1', 'RC']]);
  it('keeps items of the chain or the sheet, with a full pin, stamped when the type is known', () => {
    const pins = issuePins(
      [
        row(1, { chain_id: 's1', sheet_id: 's1', page_index: 2, status: 'weird' }), // an earlier version of the chain
        row(2, { sheet_id: 's2', chain_id: null, stamp_id: 't1' }),
        row(3, {}), // another drawing
        row(4, { chain_id: 's1', pin_x: null }),
        row(5, { chain_id: 's1', stamp_id: 'gone' }),
      ],
      scope,
      stamps,
    );
    expect(pins.map((p) => [p.number, p.pageIndex, p.status, pinText(p), pinTooltip(p)])).toEqual([
      [1, 2, 'open', '1', '#1'],
      [2, 0, 'open', 'RC', 'RC · #2'],
      [5, 0, 'open', '5', '#5'],
    ]);
  });
});
