// Sizes of stored files as people read them: whole bytes, larger units with one decimal.
const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;

/** "0 B" for zero, negative or non-finite values; 1536 → "1.5 KB"; stops at TB. */
export function formatByteSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return unit === 0 ? `${Math.round(value)} B` : `${value.toFixed(1)} ${UNITS[unit]}`;
}
