// Finds, without loading a PDF library, whether a file carries content streams an export drew markups into.
export const MARKUP_STREAM_KEY = 'VeridraftMarkup';

const MARK_BYTES = new TextEncoder().encode(MARKUP_STREAM_KEY);

/** Whether the file holds markups drawn by an earlier export (stream dictionaries are never compressed). */
export function hasMarkupDrawings(bytes: Uint8Array): boolean {
  const first = MARK_BYTES[0]!;
  for (let at = bytes.indexOf(first); at >= 0 && at + MARK_BYTES.length <= bytes.length; at = bytes.indexOf(first, at + 1)) {
    let match = true;
    for (let i = 1; i < MARK_BYTES.length && match; i++) match = bytes[at + i] === MARK_BYTES[i];
    if (match) return true;
  }
  return false;
}
