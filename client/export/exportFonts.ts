// Fonts for exported labels. CJK fonts are fetched once per address for the life of the process and
// embedded whole, only when a drawn label needs them; Latin labels use the standard fonts.
import fontkit from '@pdf-lib/fontkit';
import { StandardFonts, type PDFDocument, type PDFFont } from 'pdf-lib';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Annotation } from '../editor/annotations/annotation';

/** The client's own copies of the Nanum fonts (copied from Debian's packages at build time). */
export const KOREAN_FONT_URL = '/fonts/NanumGothic-Regular.ttf';
export const MONO_FONT_URL = '/fonts/NanumGothicCoding-Regular.ttf';

export interface FontOptions {
  fontUrl?: string;
  monoFontUrl?: string;
  /** Font bytes given directly win over the addresses. */
  koreanFontBytes?: Uint8Array;
  monoFontBytes?: Uint8Array;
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
  const needCourier = labels.some((l) => l.text !== '' && !isNonLatin(l.text) && l.family === 'mono');
  if (needKorean || needMono) doc.registerFontkit(fontkit);

  let korean: PDFFont | null = null;
  let mono: PDFFont | null = null;
  let courier: PDFFont | null = null;
  const embedKorean = async () => {
    const bytes = await fontBytes(options.fontUrl ?? KOREAN_FONT_URL, options.koreanFontBytes);
    return doc.embedFont(bytes, { subset: false });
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
      mono = await doc.embedFont(bytes, { subset: false });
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
