// Applying a scale read from the drawing: refused for image drawings and unreadable texts,
// otherwise an "auto" calibration of the nearest standard scale for the current page.
import type { Calibration, MeasureEngine } from '../../core/engine/measure';

export const IMAGE_SCALE_REFUSED = '이미지 도면은 자동 축척을 쓸 수 없습니다 — 축척(Calibrate) 도구로 직접 보정하세요';
export const SCALE_UNREADABLE = 'AI가 축척을 읽지 못했습니다 — 축척(Calibrate) 도구로 수동 설정하세요';
export const SCALE_APPLIED = 'AI가 읽은 축척 적용됨 — 측정 가능한 영역을 표시합니다';
export const SCALE_APPLY_FAILED = '축척 적용 실패';

export function isImageDrawing(fileName: string): boolean {
  return /\.(jpe?g|png|webp)$/i.test(fileName.trim());
}

export type DetectedScaleOutcome = { calibration: Calibration; message: string } | { calibration: null; message: string };

/** `detected` is the estimator's free scale text (for example "S=1:1,000"), or null. */
export function applyDetectedScale(engine: MeasureEngine, fileName: string, detected: string | null): DetectedScaleOutcome {
  if (isImageDrawing(fileName)) return { calibration: null, message: IMAGE_SCALE_REFUSED };
  const key = detected ? engine.parseDetectedScale(detected) : null;
  if (!key) return { calibration: null, message: SCALE_UNREADABLE };
  try {
    return { calibration: engine.calibrationFromStandardScale(key), message: SCALE_APPLIED };
  } catch {
    return { calibration: null, message: SCALE_APPLY_FAILED };
  }
}
