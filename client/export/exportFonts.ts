// Fonts for exported labels. CJK fonts are fetched once per address for the life of the process and
// embedded only when a drawn label needs them, cut down to the glyphs the labels use (the whole font
// only when it cannot be cut); Latin labels use the standard fonts.
import fontkit from '@pdf-lib/fontkit';
import { StandardFonts, type PDFDocument, type PDFFont } from 'pdf-lib';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Annotation } from '../editor/annotations/annotation';
import { subsetTrueType } from './fontSubset';

import { KOREAN_FONT_URL, MONO_FONT_URL } from '../core/ui/fontUrls';

export { KOREAN_FONT_URL, MONO_FONT_URL };

export interface FontOptions {
  fontUrl?: string;
  monoFontUrl?: string;
  /** Font bytes given directly win over the addresses. */
  koreanFontBytes?: Uint8Array;
  monoFontBytes?: Uint8Array;
  /** false embeds CJK fonts whole, so that text added to the file later finds every glyph. */
  subsetFonts?: boolean;
}

const fontCache = new Map<string, Uint8Array>();

async function fontBytes(url: string, given: Uint8Array | undefined): Promise<Uint8Array> {
  if (given) return given;
  const cached = fontCache.get(url);
  if (cached) return cached;
  const response = await fetch(url);
  if (!response.ok) throw new Error(`Font fetch failed ${response.status}: ${url}`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  fontCache.set(url, bytes);
  return bytes;
}

export function isNonLatin(text: string): boolean {
  for (const ch of text) if (ch.codePointAt(0)! > 255) return true;
  return false;
}

/** Printable ASCII and the ellipsis: cheap to keep, and lines cut or wrapped may show them. */
const ALWAYS_KEPT = [...Array.from({ length: 95 }, (_, i) => 32 + i), 0x2026];

/**
 * The glyph ids drawing the texts takes: each text laid out whole, as the writer lays it out
 * (ligatures and other substitutions), and each character alone, for the lines wrapping cuts.
 */
function glyphsOfTexts(bytes: Uint8Array, texts: readonly string[]): Set<number> {
  const font = fontkit.create(bytes);
  const ids = new Set<number>();
  const codePoints = new Set<number>(ALWAYS_KEPT);
  for (const text of texts) {
    for (const glyph of font.layout(text).glyphs) ids.add(glyph.id);
    for (const ch of text) codePoints.add(ch.codePointAt(0)!);
  }
  for (const codePoint of codePoints) ids.add(font.glyphForCodePoint(codePoint).id);
  return ids;
}

/** The font cut down to the texts' glyphs, or whole when it cannot be cut or the cut does not load. */
async function embedForTexts(doc: PDFDocument, bytes: Uint8Array, texts: readonly string[], subset: boolean): Promise<PDFFont> {
  if (!subset) return doc.embedFont(bytes, { subset: false });
  let cut: Uint8Array | null = null;
  try {
    cut = subsetTrueType(bytes, glyphsOfTexts(bytes, texts));
  } catch (error) {
    diagnostics().warn('pdf', '[PDFSerializer] font subset failed; embedding the whole font.', { error: String(error) });
  }
  if (cut) {
    try {
      return await doc.embedFont(cut, { subset: false });
    } catch (error) {
      diagnostics().warn('pdf', '[PDFSerializer] font subset unreadable; embedding the whole font.', { error: String(error) });
    }
  }
  return doc.embedFont(bytes, { subset: false });
}

/**
 * The client's own Hangul font for a document whose every text is known up front (reports), cut
 * to those texts. Rejects when the font cannot be fetched or embedded: a standard font cannot
 * write Hangul, so there is no fallback.
 */
export async function embedKoreanFont(doc: PDFDocument, texts: readonly string[], options: FontOptions = {}): Promise<PDFFont> {
  doc.registerFontkit(fontkit);
  const bytes = await fontBytes(options.fontUrl ?? KOREAN_FONT_URL, options.koreanFontBytes);
  return embedForTexts(doc, bytes, texts, options.subsetFonts ?? true);
}

export interface LabelFonts {
  /** The font for a label, or null when it cannot be drawn. */
  pick(text: string, family: string | null | undefined): PDFFont | null;
  /** Helvetica: ordinals and other fixed Latin texts. */
  latin: PDFFont;
}

/** Texts the export will draw besides labels (area pills, pin names) count as labels here. */
export async function embedLabelFonts(
  doc: PDFDocument,
  labels: readonly { text: string; family?: string | null }[],
  options: FontOptions,
): Promise<LabelFonts> {
  const nonLatin = labels.filter((l) => l.text !== '' && isNonLatin(l.text));
  const needKorean = nonLatin.some((l) => l.family !== 'mono');
  const needMono = nonLatin.some((l) => l.family === 'mono');
  // Mono labels fall back to the Korean font when the mono font is missing.
  const koreanTexts = nonLatin.map((l) => l.text);
  const monoTexts = nonLatin.filter((l) => l.family === 'mono').map((l) => l.text);
  const needCourier = labels.some((l) => l.text !== '' && !isNonLatin(l.text) && l.family === 'mono');
  if (needKorean || needMono) doc.registerFontkit(fontkit);

  let korean: PDFFont | null = null;
  let mono: PDFFont | null = null;
  let courier: PDFFont | null = null;
  const embedKorean = async () => {
    const bytes = await fontBytes(options.fontUrl ?? KOREAN_FONT_URL, options.koreanFontBytes);
    return embedForTexts(doc, bytes, koreanTexts, options.subsetFonts ?? true);
  };
  if (needKorean) {
    try {
      korean = await embedKorean();
    } catch (error) {
      diagnostics().warn('pdf', '[PDFSerializer] Korean font unavailable; non-Latin labels will be skipped.', { error: String(error) });
    }
  }
  if (needMono) {
    try {
      const bytes = await fontBytes(options.monoFontUrl ?? MONO_FONT_URL, options.monoFontBytes);
      mono = await embedForTexts(doc, bytes, monoTexts, options.subsetFonts ?? true);
    } catch (error) {
      if (!needKorean && !korean) {
        try {
          korean = await embedKorean();
        } catch {
          // Logged below; mono labels then have no font.
        }
      }
      diagnostics().warn('pdf', '[PDFSerializer] Mono CJK font unavailable; mono labels fall back to the default font.', { error: String(error) });
    }
  }
  if (needCourier) {
    try {
      courier = await doc.embedFont(StandardFonts.Courier);
    } catch (error) {
      diagnostics().warn('pdf', '[PDFSerializer] Courier embed failed; mono Latin labels use the default font.', { error: String(error) });
    }
  }
  const latin = await doc.embedFont(StandardFonts.Helvetica);
  return {
    latin,
    pick(text, family) {
      if (isNonLatin(text)) return family === 'mono' ? (mono ?? korean) : korean;
      return family === 'mono' ? (courier ?? latin) : latin;
    },
  };
}

/** Labels the writer draws for an annotation, with the font family they use. */
export function drawnTexts(a: Annotation): { text: string; family?: string | null }[] {
  const family = a.style?.fontFamily ?? null;
  const out: { text: string; family?: string | null }[] = [];
  if (typeof a.label === 'string' && a.label !== '') out.push({ text: a.label, family });
  const name = a.payload?.materialName;
  if (a.type === 'material-pin' && typeof name === 'string' && name !== '') out.push({ text: name, family: null });
  return out;
}
