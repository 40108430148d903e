import { describe, expect, it } from 'vitest';
import { CursorThrottle, cursorSendInterval } from './cursorInterval';

describe('cursor send interval', () => {
  it.each([
    [0, 33],
    [1, 33],
    [6, 33],
    [7, 80],
    [12, 80],
    [13, 150],
    [40, 150],
  ])('%i online → %i ms', (online, ms) => {
    expect(cursorSendInterval(online)).toBe(ms);
  });

  it('drops positions inside the interval, without a trailing send', () => {
    const throttle = new CursorThrottle();
    const sent = [0, 10, 20, 33, 60, 66, 100].filter((t) => throttle.admit(t, 2));
    expect(sent).toEqual([0, 33, 66, 100]);
  });

  it('with 13 participants, sends at most every 150 ms', () => {
    const throttle = new CursorThrottle();
    const sent = Array.from({ length: 40 }, (_, i) => i * 10).filter((t) => throttle.admit(t, 13));
    expect(sent).toEqual([0, 150, 300]);
  });
});
