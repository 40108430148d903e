// A drawing that knows its own units (a DXF) measures without calibration: its scale becomes the
// page's calibration until the user calibrates the page by hand.
import type { Calibration } from '../../core/engine/measure';
import type { DrawingDocument } from '../../editor/documents/drawingDocument';

export function documentCalibration(doc: DrawingDocument | null | undefined): Calibration | null {
  const scale = doc?.knownScale?.() ?? null;
  if (!scale || !Number.isFinite(scale.pdfPointsPerMm) || scale.pdfPointsPerMm <= 0) return null;
  return { pdfPointsPerMm: scale.pdfPointsPerMm, method: 'auto', calibratedAt: new Date().toISOString(), referencePoints: 0, referenceKnownMm: 0 };
}
