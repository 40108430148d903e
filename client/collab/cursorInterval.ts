// How often the own pointer position is sent: less often as the session fills up.
import { CURSOR_CROWD_ABOVE, CURSOR_MANY_ABOVE, CURSOR_SEND_MS } from './collabTimings';

/** The send interval for `online` participants (self included, at least one). */
export function cursorSendInterval(online: number): number {
  const count = Math.max(1, online);
  if (count > CURSOR_CROWD_ABOVE) return CURSOR_SEND_MS.crowd;
  if (count > CURSOR_MANY_ABOVE) return CURSOR_SEND_MS.many;
  return CURSOR_SEND_MS.few;
}

/** Drops positions that come sooner than one interval after the last sent one; no trailing send. */
export class CursorThrottle {
  private lastSent = Number.NEGATIVE_INFINITY;

  admit(now: number, online: number): boolean {
    if (now - this.lastSent < cursorSendInterval(online)) return false;
    this.lastSent = now;
    return true;
  }
}
