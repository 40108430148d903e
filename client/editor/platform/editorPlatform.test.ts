import { describe, expect, it } from 'vitest';
import { platformStatusLabel } from './editorPlatform';

describe('the status line’s platform label', () => {
  it.each([
    [{ label: '웹', prefersTouch: false }, '웹'],
    [{ label: '웹', prefersTouch: true }, '웹 · 터치'],
    [{ label: '데스크톱' }, '데스크톱'],
  ])('%j → %s', (platform, expected) => expect(platformStatusLabel(platform, '터치')).toBe(expected));
});
