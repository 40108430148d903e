// What the measuring tools need from the editor beyond the canvas's tool context: the engine, the
// current page's calibration, the calibration hand-offs and the settings the editor pushes in.
import type { Calibration, MeasureEngine, PagePoint } from '../../core/engine/measure';

export interface CalibrationRequest {
  /** The reference line in page units. */
  p1: PagePoint;
  p2: PagePoint;
  distance: number;
  /** Where the known-length popover is anchored (window pixels). */
  anchor: PagePoint;
}

export interface CountCategory {
  name: string;
  colorId: string;
}

export interface MeasureToolHost {
  /** Null until the engine has loaded; the tools do nothing without it. */
  engine(): MeasureEngine | null;
  /** The current page's calibration, or null. */
  calibration(): Calibration | null;
  /** A measuring tool was used on an uncalibrated page: the editor starts calibrating. */
  onCalibrationNeeded(): void;
  /** The calibrate tool has its two points and waits for the real length. */
  onCalibrationInput(request: CalibrationRequest): void;
  countCategory(): CountCategory;
  /** The automatic fill's edge threshold (luminance above it is passable). */
  fillThreshold(): number;
}
