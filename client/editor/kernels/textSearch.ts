// Full-text search over the pages of a drawing: whitespace collapsed, case ignored, hits counted
// without overlap, and up to three snippets per page with the hit marked.

export interface Snippet {
  before: string;
  hit: string;
  after: string;
}

export interface PageHits {
  pageIndex: number;
  count: number;
  snippets: Snippet[];
}

export interface TextSearchResult {
  total: number;
  pages: PageHits[];
}

const CONTEXT = 32;
const SNIPPETS_PER_PAGE = 3;

/** Whitespace runs collapsed to one space, trimmed. */
export function normalisePageText(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

/** Start offsets of the hits, case-insensitive; the search resumes after each hit. */
export function findHits(text: string, query: string): number[] {
  const needle = query.toLocaleLowerCase();
  if (!needle) return [];
  const haystack = text.toLocaleLowerCase();
  const hits: number[] = [];
  // Lower-casing can change lengths (rare letters): search only where the two line up.
  if (haystack.length !== text.length) return hits;
  for (let at = haystack.indexOf(needle); at !== -1; at = haystack.indexOf(needle, at + needle.length)) hits.push(at);
  return hits;
}

function snippetAt(text: string, at: number, length: number): Snippet {
  const start = Math.max(0, at - CONTEXT);
  const end = Math.min(text.length, at + length + CONTEXT);
  return {
    before: (start > 0 ? '…' : '') + text.slice(start, at),
    hit: text.slice(at, at + length),
    after: text.slice(at + length, end) + (end < text.length ? '…' : ''),
  };
}

/** Searches normalised page texts (index = page index); pages without hits are left out. */
export function searchPages(pageTexts: readonly string[], query: string): TextSearchResult {
  const needle = query.trim();
  const pages: PageHits[] = [];
  let total = 0;
  pageTexts.forEach((text, pageIndex) => {
    const hits = findHits(text, needle);
    if (hits.length === 0) return;
    total += hits.length;
    pages.push({ pageIndex, count: hits.length, snippets: hits.slice(0, SNIPPETS_PER_PAGE).map((at) => snippetAt(text, at, needle.length)) });
  });
  return { total, pages };
}
