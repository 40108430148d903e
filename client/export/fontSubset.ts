// Cuts a TrueType font down to the glyphs a document draws. Every glyph keeps its id: the outlines
// of the others are emptied (zero-length entries in `loca`), so the cmap, the metrics and every glyph
// id a PDF content stream holds stay valid, and no table but `glyf`, `loca` and `head` changes.
// A Hangul font shrinks from megabytes to the few hundred syllables a drawing uses.

const TAG_GLYF = 'glyf';
const TAG_LOCA = 'loca';
const TAG_HEAD = 'head';
const TAG_MAXP = 'maxp';
/** Visual TrueType's source tables: tools read them, renderers never do. */
const DROPPED = new Set(['TSI0', 'TSI1', 'TSI2', 'TSI3', 'TSI5', 'DSIG']);

// Composite glyph flags (OpenType `glyf`).
const ARG_1_AND_2_ARE_WORDS = 0x0001;
const WE_HAVE_A_SCALE = 0x0008;
const MORE_COMPONENTS = 0x0020;
const WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
const WE_HAVE_A_TWO_BY_TWO = 0x0080;

interface TableRecord {
  tag: string;
  offset: number;
  length: number;
}

function tagAt(view: DataView, at: number): string {
  return String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));
}

function checksum(bytes: Uint8Array): number {
  const padded = new Uint8Array((bytes.length + 3) & ~3);
  padded.set(bytes);
  const view = new DataView(padded.buffer);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + view.getUint32(i)) >>> 0;
  return sum;
}

/** The component glyph ids of a composite glyph (none for a simple or empty one). */
function componentsOf(glyph: DataView): number[] {
  if (glyph.byteLength < 10 || glyph.getInt16(0) >= 0) return [];
  const ids: number[] = [];
  let at = 10;
  for (;;) {
    if (at + 4 > glyph.byteLength) return ids;
    const flags = glyph.getUint16(at);
    ids.push(glyph.getUint16(at + 2));
    at += 4 + (flags & ARG_1_AND_2_ARE_WORDS ? 4 : 2);
    if (flags & WE_HAVE_A_SCALE) at += 2;
    else if (flags & WE_HAVE_AN_X_AND_Y_SCALE) at += 4;
    else if (flags & WE_HAVE_A_TWO_BY_TWO) at += 8;
    if (!(flags & MORE_COMPONENTS)) return ids;
  }
}

/**
 * The font with only the outlines of `keep` (and .notdef, and the parts of composite glyphs), or
 * null when it is not a TrueType font with `glyf` outlines or its tables do not read (callers then
 * embed the whole font).
 */
export function subsetTrueType(font: Uint8Array, keep: Iterable<number>): Uint8Array | null {
  try {
    return subset(font, keep);
  } catch {
    return null;
  }
}

function subset(font: Uint8Array, keep: Iterable<number>): Uint8Array | null {
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
  const version = view.getUint32(0);
  if (version !== 0x00010000 && version !== 0x74727565 /* 'true' */) return null;
  const count = view.getUint16(4);
  const tables = new Map<string, TableRecord>();
  for (let i = 0; i < count; i++) {
    const at = 12 + 16 * i;
    const record = { tag: tagAt(view, at), offset: view.getUint32(at + 8), length: view.getUint32(at + 12) };
    if (record.offset + record.length > font.byteLength) return null;
    tables.set(record.tag, record);
  }
  const glyf = tables.get(TAG_GLYF);
  const loca = tables.get(TAG_LOCA);
  const head = tables.get(TAG_HEAD);
  const maxp = tables.get(TAG_MAXP);
  if (!glyf || !loca || !head || !maxp || head.length < 54) return null;
  const glyphCount = view.getUint16(maxp.offset + 4);
  const longLoca = view.getInt16(head.offset + 50) === 1;
  if (loca.length < (glyphCount + 1) * (longLoca ? 4 : 2)) return null;
  const start = (id: number) => (longLoca ? view.getUint32(loca.offset + 4 * id) : 2 * view.getUint16(loca.offset + 2 * id));
  const glyphView = (id: number): DataView => {
    const from = start(id);
    const to = start(id + 1);
    if (to < from || to > glyf.length) throw new Error('loca out of range');
    return new DataView(font.buffer, font.byteOffset + glyf.offset + from, to - from);
  };

  const kept = new Set<number>([0]);
  const pending = [0, ...keep];
  while (pending.length > 0) {
    const id = pending.pop()!;
    if (id < 0 || id >= glyphCount) continue;
    kept.add(id);
    for (const part of componentsOf(glyphView(id))) if (!kept.has(part)) pending.push(part);
  }

  // New glyf and (long) loca: kept outlines in id order, each on a 4-byte boundary.
  let glyfLength = 0;
  for (const id of kept) glyfLength += (glyphView(id).byteLength + 3) & ~3;
  const newGlyf = new Uint8Array(glyfLength);
  const newLoca = new Uint8Array(4 * (glyphCount + 1));
  const locaView = new DataView(newLoca.buffer);
  let offset = 0;
  for (let id = 0; id < glyphCount; id++) {
    locaView.setUint32(4 * id, offset);
    if (!kept.has(id)) continue;
    const outline = glyphView(id);
    newGlyf.set(new Uint8Array(outline.buffer, outline.byteOffset, outline.byteLength), offset);
    offset += (outline.byteLength + 3) & ~3;
  }
  locaView.setUint32(4 * glyphCount, offset);
  const newHead = font.slice(head.offset, head.offset + head.length);
  const headView = new DataView(newHead.buffer);
  headView.setUint32(8, 0); // checkSumAdjustment, set below
  headView.setInt16(50, 1); // long loca offsets

  const body = new Map<string, Uint8Array>();
  for (const [tag, record] of tables) {
    if (DROPPED.has(tag)) continue;
    if (tag === TAG_GLYF) body.set(tag, newGlyf);
    else if (tag === TAG_LOCA) body.set(tag, newLoca);
    else if (tag === TAG_HEAD) body.set(tag, newHead);
    else body.set(tag, font.subarray(record.offset, record.offset + record.length));
  }
  return assemble(version, body);
}

/** An sfnt file of the tables, in tag order, each 4-byte aligned, with its checksums. */
function assemble(version: number, body: Map<string, Uint8Array>): Uint8Array {
  const tags = [...body.keys()].sort();
  const directory = 12 + 16 * tags.length;
  let size = directory;
  for (const tag of tags) size += (body.get(tag)!.length + 3) & ~3;
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  const power = 2 ** Math.floor(Math.log2(tags.length));
  view.setUint32(0, version);
  view.setUint16(4, tags.length);
  view.setUint16(6, power * 16);
  view.setUint16(8, Math.log2(power));
  view.setUint16(10, tags.length * 16 - power * 16);
  let at = directory;
  let headAt = -1;
  tags.forEach((tag, i) => {
    const bytes = body.get(tag)!;
    const record = 12 + 16 * i;
    for (let c = 0; c < 4; c++) view.setUint8(record + c, tag.charCodeAt(c));
    view.setUint32(record + 4, checksum(bytes));
    view.setUint32(record + 8, at);
    view.setUint32(record + 12, bytes.length);
    out.set(bytes, at);
    if (tag === TAG_HEAD) headAt = at;
    at += (bytes.length + 3) & ~3;
  });
  if (headAt >= 0) view.setUint32(headAt + 8, (0xb1b0afba - checksum(out)) >>> 0);
  return out;
}
