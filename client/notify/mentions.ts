// Mentions in comment and message bodies: the stored token "@[<name>](<uuid>)", finding the query
// being typed, encoding the picked members into tokens and splitting a stored body for display.
// Pure functions; the mention input and the body view call them.

export interface MentionPick {
  name: string;
  uuid: string;
}

export interface MentionCandidate {
  kind: 'user' | 'group';
  id: string;
  name: string;
  /** A member's e-mail, or a group's "<n>명" hint. */
  hint: string;
}

export type MentionSegment = { type: 'text'; text: string } | { type: 'mention'; name: string; uuid: string };

export const MAX_MENTION_CANDIDATES = 6;
const UUID = '[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}';
const TOKEN = new RegExp(`@\\[([^\\[\\]()\\r\\n]*)\\]\\((${UUID})\\)`, 'g');

/** The name as a token may hold it: no brackets, parentheses or line breaks, single spaces, trimmed. */
export function mentionName(name: string, uuid: string): string {
  const clean = name
    .replace(/[[\]()\r\n]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return clean || uuid.slice(0, 8);
}

export function mentionToken(name: string, uuid: string): string {
  return `@[${mentionName(name, uuid)}](${uuid})`;
}

/** The query typed after an "@" that starts the text or follows white space, up to the caret; null otherwise. */
export function mentionQueryAt(text: string, caret: number): { query: string; start: number } | null {
  for (let i = caret - 1; i >= 0; i--) {
    const c = text[i] ?? '';
    if (/\s/.test(c)) return null;
    if (c === '@') {
      if (i > 0 && !/\s/.test(text[i - 1] ?? '')) return null;
      return { query: text.slice(i + 1, caret), start: i };
    }
  }
  return null;
}

/** Candidates other than the current user whose name or e-mail holds the query, in candidate order, at most six. */
export function matchCandidates(candidates: readonly MentionCandidate[], query: string, selfId: string | null): MentionCandidate[] {
  const q = query.toLowerCase();
  return candidates
    .filter((c) => c.id !== selfId)
    .filter((c) => !q || c.name.toLowerCase().includes(q) || c.hint.toLowerCase().includes(q))
    .slice(0, MAX_MENTION_CANDIDATES);
}

/** The text after picking a candidate at the query that starts at `start`, and where the caret goes. */
export function applyPick(text: string, start: number, caret: number, candidate: MentionCandidate): { text: string; caret: number } {
  const inserted = `@${mentionName(candidate.name, candidate.id)} `;
  return { text: text.slice(0, start) + inserted + text.slice(caret), caret: start + inserted.length };
}

/** The picks with this one added, replacing an earlier pick of the same id. */
export function addPick(picks: readonly MentionPick[], candidate: MentionCandidate): MentionPick[] {
  return [...picks.filter((p) => p.uuid !== candidate.id), { name: mentionName(candidate.name, candidate.id), uuid: candidate.id }];
}

// A letter or digit right after "@name" means the text names someone else ("@Kim" in "@Kimberly").
const CONTINUES_NAME = /[\p{L}\p{N}_]/u;

/**
 * The text with each picked "@<name>" turned into its token. Picks without a name or id and repeated
 * name-and-id pairs are dropped; the longest name is tried first at each "@", and only a whole
 * name matches, so a shorter pick never splits a longer mention or a longer word.
 */
export function encodeMentions(text: string, picks: readonly MentionPick[]): string {
  const seen = new Set<string>();
  const usable = picks
    .filter((p) => p.name && p.uuid)
    .filter((p) => {
      const key = `${p.name}\u0000${p.uuid}`;
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    })
    .sort((a, b) => b.name.length - a.name.length);
  if (usable.length === 0) return text;
  let out = '';
  let i = 0;
  while (i < text.length) {
    if (text[i] === '@') {
      const pick = usable.find((p) => text.startsWith(p.name, i + 1) && !CONTINUES_NAME.test(text[i + 1 + p.name.length] ?? ''));
      if (pick) {
        out += mentionToken(pick.name, pick.uuid);
        i += 1 + pick.name.length;
        continue;
      }
    }
    out += text[i];
    i++;
  }
  return out;
}

/** A stored body split into text and mention segments (ids in lower case). */
export function parseMentions(body: string): MentionSegment[] {
  const segments: MentionSegment[] = [];
  let last = 0;
  for (const match of body.matchAll(TOKEN)) {
    const at = match.index ?? 0;
    if (at > last) segments.push({ type: 'text', text: body.slice(last, at) });
    segments.push({ type: 'mention', name: match[1] ?? '', uuid: (match[2] ?? '').toLowerCase() });
    last = at + match[0].length;
  }
  if (last < body.length) segments.push({ type: 'text', text: body.slice(last) });
  return segments;
}

/**
 * A stored body as the mention input edits it: each token shown as "@<name>" and kept as a pick,
 * so that encoding the text with the picks gives the tokens back.
 */
export function decodeMentions(body: string): { text: string; picks: MentionPick[] } {
  const picks: MentionPick[] = [];
  const text = parseMentions(body)
    .map((segment) => {
      if (segment.type === 'text') return segment.text;
      if (!picks.some((p) => p.name === segment.name && p.uuid === segment.uuid)) picks.push({ name: segment.name, uuid: segment.uuid });
      return `@${segment.name}`;
    })
    .join('');
  return { text, picks };
}
