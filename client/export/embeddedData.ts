// The annotation list stored in a PDF: catalog key /VeridraftData, a PDF string holding the Base64 of
// the UTF-8 JSON array.
import { PDFHexString, PDFName, PDFString, type PDFDocument } from 'pdf-lib';
import { base64ToBytes, bytesToBase64 } from '../core/platform/base64';
import type { Annotation } from '../editor/annotations/annotation';

export const DATA_KEY = 'VeridraftData';

export function writeEmbeddedData(doc: PDFDocument, annotations: readonly Annotation[]): void {
  const json = JSON.stringify(annotations.map(serialisable));
  const base64 = bytesToBase64(new TextEncoder().encode(json));
  // Base64 is plain ASCII, so a literal string needs no escaping beyond what pdf-lib does.
  doc.catalog.set(PDFName.of(DATA_KEY), PDFString.of(base64));
}

/** Timestamps as ISO-8601 text (a Date or epoch number is converted). */
function serialisable(a: Annotation): Annotation {
  return { ...a, createdAt: isoText(a.createdAt), updatedAt: isoText(a.updatedAt) };
}

function isoText(v: unknown): string {
  if (v instanceof Date) return v.toISOString();
  if (typeof v === 'number' && Number.isFinite(v)) return new Date(v).toISOString();
  return typeof v === 'string' ? v : String(v ?? '');
}

/**
 * The parsed list, or null when the catalog has no such string. Throws when the text is not Base64
 * of UTF-8 JSON. A JSON value that is not an array counts as an empty list.
 */
export function readEmbeddedData(doc: PDFDocument): unknown[] | null {
  const value = doc.catalog.lookup(PDFName.of(DATA_KEY));
  if (!(value instanceof PDFString) && !(value instanceof PDFHexString)) return null;
  // Bytes, not decodeText(): its decoder spreads the whole string into one call and overflows the
  // stack on lists of a few thousand markups. Base64 is ASCII, so bytes map to characters one to one.
  const text = new TextDecoder('latin1').decode(value.asBytes()).replace(/\s+/g, '');
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(text)) throw new Error('VeridraftData is not Base64');
  const json = new TextDecoder('utf-8', { fatal: true }).decode(base64ToBytes(text));
  const parsed: unknown = JSON.parse(json);
  return Array.isArray(parsed) ? parsed : [];
}
