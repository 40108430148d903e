// Writes annotations into a drawing's PDF (drawn as vectors on their pages, and the whole list kept in
// the catalog) and reads the list back.
import { concatTransformationMatrix, PDFDocument, popGraphicsState, pushGraphicsState } from 'pdf-lib';
import { dropMarkupStreams, tagMarkupStream } from '../editor/documents/markupStreams';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Annotation } from '../editor/annotations/annotation';
import type { ReviewLook } from '../editor/kernels/markupColours';
import { drawAnnotation } from './drawAnnotation';
import { readEmbeddedData, writeEmbeddedData } from './embeddedData';
import { checkRecords, describeProblems } from './embeddedRecords';
import { drawnTexts, embedLabelFonts, type FontOptions } from './exportFonts';
import { pageView } from './pageGeometry';

export interface SerializerOptions extends FontOptions {
  /** Review statuses with their colours and fill alphas (the engine's table). */
  reviewLooks: ReadonlyMap<string, ReviewLook>;
}

/** Fields a published copy must not carry, at the top level and in `payload`. */
const PRIVATE_FIELDS = ['author', 'visibility', 'published_by', 'publishedBy', 'published_at', 'publishedAt', 'serverId', 'markupId'];

const DRAWN_STATUSES = new Set(['active', 'accepted', 'edited']);

export function isDrawn(a: Annotation): boolean {
  return DRAWN_STATUSES.has(a.status);
}

export function stripPrivateFields(a: Annotation): Annotation {
  const copy: Record<string, unknown> = { ...a };
  for (const key of PRIVATE_FIELDS) delete copy[key];
  if (a.payload && typeof a.payload === 'object') {
    const payload: Record<string, unknown> = { ...a.payload };
    for (const key of PRIVATE_FIELDS) delete payload[key];
    copy.payload = payload;
  }
  return copy as Annotation;
}

async function loadDocument(pdfBytes: Uint8Array): Promise<PDFDocument> {
  return PDFDocument.load(pdfBytes, { ignoreEncryption: true, updateMetadata: false });
}

export class PDFSerializer {
  constructor(private readonly options: SerializerOptions) {}

  /** New PDF bytes with the drawn set on its pages and the whole list in the catalog. */
  async serialize(pdfBytes: Uint8Array, annotations: readonly Annotation[]): Promise<Uint8Array> {
    const doc = await loadDocument(pdfBytes);
    const drawn = annotations.filter(isDrawn);
    const labels = drawn.filter((a) => !isCountMarker(a)).flatMap(drawnTexts);
    const fonts = await embedLabelFonts(doc, labels, this.options);
    const pages = doc.getPages();
    // Saving a saved file again replaces the markups drawn last time instead of stacking a second copy.
    for (const page of pages) dropMarkupStreams(page);
    const byPage = new Map<number, Annotation[]>();
    for (const a of drawn) {
      if (!Number.isInteger(a.pageIndex) || !pages[a.pageIndex]) continue;
      const list = byPage.get(a.pageIndex) ?? [];
      list.push(a);
      byPage.set(a.pageIndex, list);
    }
    for (const [index, list] of byPage) {
      const page = pages[index]!;
      const view = pageView(page);
      page.pushOperators(pushGraphicsState(), concatTransformationMatrix(...view.matrix));
      const ctx = { page, height: view.height, fonts, reviews: this.options.reviewLooks };
      for (const a of list) {
        try {
          drawAnnotation(ctx, a);
        } catch (error) {
          // One odd record must not cost the user the whole export; it stays in the embedded list.
          diagnostics().warn('pdf', '[PDFSerializer] markup not drawn', { id: a.id, error: String(error) });
        }
      }
      page.pushOperators(popGraphicsState());
      tagMarkupStream(page);
    }
    writeEmbeddedData(doc, annotations);
    return doc.save();
  }

  /** As `serialize`, with the authoring and publication fields removed from every record first. */
  serializePublished(pdfBytes: Uint8Array, annotations: readonly Annotation[]): Promise<Uint8Array> {
    return this.serialize(pdfBytes, annotations.map(stripPrivateFields));
  }
}

function isCountMarker(a: Annotation): boolean {
  return a.type === 'measurement' && a.geometry?.points?.length === 1;
}

/** The embedded list, checked record by record; a missing entry, unreadable file or bad record gives what could be kept. */
export async function deserialize(pdfBytes: Uint8Array): Promise<{ pdfBytes: Uint8Array; annotations: Annotation[] }> {
  try {
    const list = readEmbeddedData(await loadDocument(pdfBytes));
    if (!list) return { pdfBytes, annotations: [] };
    const { annotations, problems } = checkRecords(list);
    if (problems.length > 0) diagnostics().warn('pdf', 'Embedded markups skipped', { detail: describeProblems(problems) });
    return { pdfBytes, annotations };
  } catch (error) {
    diagnostics().warn('pdf', 'Embedded markups unreadable', { error: String(error) });
    return { pdfBytes, annotations: [] };
  }
}

/** The embedded list; throws when the file or the entry cannot be read or any record is invalid. */
export async function deserializeStrict(pdfBytes: Uint8Array): Promise<{ annotations: Annotation[]; hadData: boolean }> {
  const list = readEmbeddedData(await loadDocument(pdfBytes));
  if (!list) return { annotations: [], hadData: false };
  const { annotations, problems } = checkRecords(list);
  if (problems.length > 0) throw new Error(describeProblems(problems));
  return { annotations, hadData: true };
}
