// Reads that must see every row, page by page: the server answers at most 1,000 rows per request
// (its `--rows-max`), and says where it stopped rather than failing.

/** Rows asked for per request; not more than the server's default cap. */
export const PAGE_ROWS = 1000;

interface Page<T> {
  data: T[] | null;
  error: unknown;
}

/**
 * Every row of a read. `page(from, to)` runs the query for the rows from..to (inclusive), ordered by
 * a key that keeps pages stable (end the order with a unique column). Stops at the first short page.
 * Throws an Error with the server's message, or `fallback`.
 */
export async function readAllRows<T>(page: (from: number, to: number) => PromiseLike<Page<T>>, fallback: string): Promise<T[]> {
  const rows: T[] = [];
  for (let from = 0; ; from += PAGE_ROWS) {
    const { data, error } = await page(from, from + PAGE_ROWS - 1);
    if (error) throw new Error(messageOf(error) ?? fallback);
    const batch = data ?? [];
    rows.push(...batch);
    if (batch.length < PAGE_ROWS) return rows;
  }
}

function messageOf(error: unknown): string | null {
  if (error && typeof error === 'object' && 'message' in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string' && message.trim()) return message;
  }
  return null;
}
