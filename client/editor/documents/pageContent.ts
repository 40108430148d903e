// The text runs and line segments of a PDF page as PDFium reads them, in page units (origin
// top-left, y down): what the drawing analyser reads when no AI model looks at the picture.
import type { WrappedPdfiumModule } from '@embedpdf/pdfium';

export interface PageTextRun {
  text: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface PageContent {
  textRuns: PageTextRun[];
  /** Flat x1, y1, x2, y2, … of every straight piece of the page's paths (curves flattened). */
  segments: number[];
}

const FPDF_PAGEOBJ_PATH = 2;
const FPDF_PAGEOBJ_FORM = 5;
const FPDF_SEGMENT_LINETO = 0;
const FPDF_SEGMENT_BEZIERTO = 1;
const BEZIER_STEPS = 8;
// A page of more lines than this is sent in part: the analyser reads at most as many.
const MAX_SEGMENTS = 400_000;
const MAX_RUNS = 20_000;
const MAX_RUN_CHARS = 500;

type Matrix = [number, number, number, number, number, number];
const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

function multiply(m: Matrix, parent: Matrix): Matrix {
  const [a, b, c, d, e, f] = m;
  const [pa, pb, pc, pd, pe, pf] = parent;
  return [a * pa + b * pc, a * pb + b * pd, c * pa + d * pc, c * pb + d * pd, e * pa + f * pc + pe, e * pb + f * pd + pf];
}

export function readPageContent(module: WrappedPdfiumModule, page: number, pageHeight: number): PageContent {
  const pdfium = module.pdfium;
  const scratch = pdfium.wasmExports.malloc(64);
  try {
    return { textRuns: readTextRuns(module, page, pageHeight, scratch), segments: readSegments(module, page, pageHeight, scratch) };
  } finally {
    pdfium.wasmExports.free(scratch);
  }
}

function readTextRuns(module: WrappedPdfiumModule, page: number, pageHeight: number, scratch: number): PageTextRun[] {
  const pdfium = module.pdfium;
  const runs: PageTextRun[] = [];
  const textPage = module.FPDFText_LoadPage(page);
  if (!textPage) return runs;
  const buffer = pdfium.wasmExports.malloc((MAX_RUN_CHARS + 1) * 2);
  try {
    const count = Math.min(module.FPDFText_CountRects(textPage, 0, -1), MAX_RUNS);
    for (let i = 0; i < count; i++) {
      if (!module.FPDFText_GetRect(textPage, i, scratch, scratch + 8, scratch + 16, scratch + 24)) continue;
      const left = pdfium.getValue(scratch, 'double');
      const top = pdfium.getValue(scratch + 8, 'double');
      const right = pdfium.getValue(scratch + 16, 'double');
      const bottom = pdfium.getValue(scratch + 24, 'double');
      const written = module.FPDFText_GetBoundedText(textPage, left, top, right, bottom, buffer, MAX_RUN_CHARS);
      const text = written > 0 ? pdfium.UTF16ToString(buffer) : '';
      if (text.trim() === '') continue;
      runs.push({ text, x: left, y: pageHeight - top, width: right - left, height: top - bottom });
    }
  } finally {
    pdfium.wasmExports.free(buffer);
    module.FPDFText_ClosePage(textPage);
  }
  return runs;
}

function readSegments(module: WrappedPdfiumModule, page: number, pageHeight: number, scratch: number): number[] {
  const pdfium = module.pdfium;
  const out: number[] = [];
  const point = (segment: number): [number, number] | null =>
    module.FPDFPathSegment_GetPoint(segment, scratch, scratch + 4) ? [pdfium.getValue(scratch, 'float'), pdfium.getValue(scratch + 4, 'float')] : null;
  const matrixOf = (object: number): Matrix => {
    if (!module.FPDFPageObj_GetMatrix(object, scratch + 8)) return IDENTITY;
    return [0, 1, 2, 3, 4, 5].map((i) => pdfium.getValue(scratch + 8 + i * 4, 'float')) as Matrix;
  };
  const visit = (object: number, parent: Matrix) => {
    if (out.length >= MAX_SEGMENTS * 4) return;
    const type = module.FPDFPageObj_GetType(object);
    if (type === FPDF_PAGEOBJ_FORM) {
      const matrix = multiply(matrixOf(object), parent);
      const count = module.FPDFFormObj_CountObjects(object);
      for (let i = 0; i < count; i++) visit(module.FPDFFormObj_GetObject(object, i), matrix);
      return;
    }
    if (type !== FPDF_PAGEOBJ_PATH) return;
    const [a, b, c, d, e, f] = multiply(matrixOf(object), parent);
    const place = ([x, y]: [number, number]): [number, number] => [a * x + c * y + e, pageHeight - (b * x + d * y + f)];
    const count = module.FPDFPath_CountSegments(object);
    let start: [number, number] | null = null;
    let last: [number, number] | null = null;
    const line = (to: [number, number]) => {
      if (last) out.push(last[0], last[1], to[0], to[1]);
      last = to;
    };
    for (let i = 0; i < count; i++) {
      const segment = module.FPDFPath_GetPathSegment(object, i);
      const at = point(segment);
      if (!at) continue;
      const kind = module.FPDFPathSegment_GetType(segment);
      if (kind === FPDF_SEGMENT_BEZIERTO && i + 2 < count && last) {
        // Three points make one cubic curve: flattened into a few straight pieces.
        const c2 = point(module.FPDFPath_GetPathSegment(object, i + 1));
        const end = point(module.FPDFPath_GetPathSegment(object, i + 2));
        if (c2 && end) {
          const p0 = last as [number, number];
          const [c1p, c2p, endp] = [place(at), place(c2), place(end)];
          for (let s = 1; s <= BEZIER_STEPS; s++) {
            const t = s / BEZIER_STEPS;
            const u = 1 - t;
            line([
              u * u * u * p0[0] + 3 * u * u * t * c1p[0] + 3 * u * t * t * c2p[0] + t * t * t * endp[0],
              u * u * u * p0[1] + 3 * u * u * t * c1p[1] + 3 * u * t * t * c2p[1] + t * t * t * endp[1],
            ]);
          }
          i += 2;
          if (module.FPDFPathSegment_GetClose(module.FPDFPath_GetPathSegment(object, i)) && start) line(start);
          continue;
        }
      }
      const placed = place(at);
      if (kind === FPDF_SEGMENT_LINETO) line(placed);
      else {
        start = placed;
        last = placed;
      }
      if (module.FPDFPathSegment_GetClose(segment) && start) line(start);
    }
  };
  const count = module.FPDFPage_CountObjects(page);
  for (let i = 0; i < count; i++) visit(module.FPDFPage_GetObject(page, i), IDENTITY);
  return out;
}
