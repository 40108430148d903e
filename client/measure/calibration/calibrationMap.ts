// The editor view's calibrations by page key "<fileId>:<pageIndex>" (legacy "page-<n>" for "f0"),
// kept as immutable maps so React state changes with every edit.
import type { Calibration, CalibrationMap } from '../../core/engine/measure';
import { DEFAULT_FILE_ID, pageKey } from '../../editor/annotations/annotation';

const legacyKey = (pageIndex: number) => `page-${pageIndex}`;

/** The page's calibration: its own key, else for the first file the legacy key. */
export function calibrationOf(map: CalibrationMap, fileId: string | null | undefined, pageIndex: number): Calibration | null {
  const file = fileId || DEFAULT_FILE_ID;
  return map[pageKey(file, pageIndex)] ?? (file === DEFAULT_FILE_ID ? map[legacyKey(pageIndex)] : undefined) ?? null;
}

/** Sets or (with null) clears one page's calibration; clearing also drops the legacy key. */
export function withCalibration(map: CalibrationMap, fileId: string | null | undefined, pageIndex: number, calibration: Calibration | null): CalibrationMap {
  const file = fileId || DEFAULT_FILE_ID;
  const next: Record<string, Calibration> = { ...map };
  if (calibration) {
    next[pageKey(file, pageIndex)] = calibration;
    return next;
  }
  delete next[pageKey(file, pageIndex)];
  if (file === DEFAULT_FILE_ID) delete next[legacyKey(pageIndex)];
  return next;
}

/**
 * Copies a sheet's stored calibrations (keyed by page index) onto a file's pages, never over a
 * calibration the page already has. Returns the same map when nothing was added.
 */
export function seedCalibrations(map: CalibrationMap, fileId: string, stored: Readonly<Record<string, Calibration>> | null | undefined): CalibrationMap {
  let next: Record<string, Calibration> | null = null;
  for (const [page, calibration] of Object.entries(stored ?? {})) {
    const pageIndex = Number(page);
    if (!Number.isInteger(pageIndex) || pageIndex < 0 || !validCalibration(calibration)) continue;
    const key = pageKey(fileId, pageIndex);
    if ((next ?? map)[key]) continue;
    next ??= { ...map };
    next[key] = calibration;
  }
  return next ?? map;
}

function validCalibration(value: unknown): value is Calibration {
  const perMm = (value as { pdfPointsPerMm?: unknown } | null)?.pdfPointsPerMm;
  return typeof perMm === 'number' && Number.isFinite(perMm) && perMm > 0;
}
