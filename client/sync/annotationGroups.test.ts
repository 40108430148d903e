import { describe, expect, it } from 'vitest';
import { groupBySheet, rowIconKind, rowLabel } from './annotationGroups';
import type { MarkupRow } from './markupRows';

const row = (sheet: string, ann: string, over: Partial<MarkupRow> = {}): MarkupRow => ({ sheet_id: sheet, ann_id: ann, kind: 'rect', ...over });

describe('project annotations', () => {
  it('groups rows by sheet in order of first appearance, keeping row order', () => {
    const groups = groupBySheet([row('s2', 'a'), row('s1', 'b'), row('s2', 'c')]);
    expect(groups.map((g) => [g.sheetId, g.rows.map((r) => r.ann_id)])).toEqual([
      ['s2', ['a', 'c']],
      ['s1', ['b']],
    ]);
  });

  it.each([
    [{ payload: { label: '  벽체 ' } }, '  벽체 '],
    [{ payload: { label: '   ' } }, 'rect'],
    [{ payload: { label: 3 } }, 'rect'],
    [{ payload: null }, 'rect'],
  ])('label of %j', (over, label) => {
    expect(rowLabel(row('s', 'a', over as Partial<MarkupRow>))).toBe(label);
  });

  it('falls back to the other icon for unknown kinds', () => {
    expect([rowIconKind('cloud'), rowIconKind('measurement')]).toEqual(['cloud', 'other']);
  });
});
