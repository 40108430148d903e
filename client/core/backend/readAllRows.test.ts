import { describe, expect, it } from 'vitest';
import { PAGE_ROWS, readAllRows } from './readAllRows';

describe('reading every row in pages', () => {
  const table = (count: number) => Array.from({ length: count }, (_, i) => i);

  it.each([
    ['no rows', 0, 1],
    ['one short page', 10, 1],
    ['exactly one page (one more request finds nothing)', PAGE_ROWS, 2],
    ['two and a half pages', PAGE_ROWS * 2 + 500, 3],
  ])('%s', async (_name, count, requests) => {
    const rows = table(count);
    const asked: Array<[number, number]> = [];
    const all = await readAllRows((from, to) => {
      asked.push([from, to]);
      return Promise.resolve({ data: rows.slice(from, to + 1), error: null });
    }, 'failed');
    expect(all).toEqual(rows);
    expect(asked).toHaveLength(requests);
    expect(asked[0]).toEqual([0, PAGE_ROWS - 1]);
  });

  it('stops at the first error with its message, or the fallback', async () => {
    await expect(readAllRows(() => Promise.resolve({ data: null, error: { message: 'denied' } }), 'fallback')).rejects.toThrow('denied');
    await expect(readAllRows(() => Promise.resolve({ data: null, error: {} }), 'fallback')).rejects.toThrow('fallback');
  });
});
