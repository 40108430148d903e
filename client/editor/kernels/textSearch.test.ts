import { describe, expect, it } from 'vitest';
import { findHits, normalisePageText, searchPages } from './textSearch';

describe('text search', () => {
  it.each([
    ['abab', 'ab', [0, 2]],
    ['aaa', 'aa', [0]],
    ['Door DOOR door', 'door', [0, 5, 10]],
    ['벽체 W1 벽체', '벽체', [0, 6]],
    ['nothing here', 'xyz', []],
    ['text', '', []],
  ])('finds the hits of %j in %j without overlap', (text, query, hits) => {
    expect(findHits(text, query)).toEqual(hits);
  });

  it('collapses whitespace and cuts snippets to 32 characters each side, at most three per page', () => {
    expect(normalisePageText('  A-101 \n\t 평면도  ')).toBe('A-101 평면도');
    const long = `${'x'.repeat(40)} key ${'y'.repeat(40)}`;
    const pages = [long, 'key key key key', 'none'];
    const result = searchPages(pages, ' KEY ');
    expect(result.total).toBe(5);
    expect(result.pages.map((p) => [p.pageIndex, p.count, p.snippets.length])).toEqual([
      [0, 1, 1],
      [1, 4, 3],
    ]);
    const [first] = result.pages[0]!.snippets;
    expect(first).toEqual({ before: `…${'x'.repeat(31)} `, hit: 'key', after: ` ${'y'.repeat(31)}…` });
    expect(result.pages[1]!.snippets[0]).toEqual({ before: '', hit: 'key', after: ' key key key' });
  });
});
