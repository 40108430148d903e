// Pins that sit on a page beside the markups (inspection items, RFIs): which one a screen point
// falls on. The radius is the drawn pin's, in screen pixels, whatever the zoom.
import { pageToScreen, type ScreenPoint, type Viewport } from '../canvas/viewport';

export interface CanvasPin {
  id: string;
  pageIndex: number;
  /** Page coordinates in points, origin top-left, y downwards. */
  x: number;
  y: number;
  colour: string;
  /** The short text inside the pin (a number or a type code). */
  text: string;
}

/** The drawn pin's radius, and the reach of a click on it. */
export const PIN_RADIUS = 11;

/** The topmost pin of the page under the screen point (the last drawn wins), or null. */
export function pinAt(pins: readonly CanvasPin[], pageIndex: number, vp: Viewport, at: ScreenPoint): CanvasPin | null {
  for (let i = pins.length - 1; i >= 0; i--) {
    const pin = pins[i]!;
    if (pin.pageIndex !== pageIndex) continue;
    const centre = pageToScreen(vp, pin);
    if (Math.hypot(centre.x - at.x, centre.y - at.y) <= PIN_RADIUS) return pin;
  }
  return null;
}

/** The marker of a shared drawing location (a chat message's pin), apart from the records' colours. */
export const LOCATION_PIN_COLOUR = '#7c3aed';
