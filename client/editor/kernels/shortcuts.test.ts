import { describe, expect, it } from 'vitest';
import { shortcutFor, type KeyInput } from './shortcuts';

const letters = new Set(['V', 'H', 'R', 'T', 'Q', 'D', 'W', 'E', 'O', 'P', 'S']);
const key = (k: string, code: string, mods: Partial<KeyInput> = {}): KeyInput => ({
  key: k,
  code,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  inTextField: false,
  ...mods,
});

describe('shortcutFor', () => {
  it.each([
    [key('Escape', 'Escape', { inTextField: true }), { kind: 'escape' }],
    [key('z', 'KeyZ', { ctrlKey: true }), { kind: 'undo' }],
    [key('Z', 'KeyZ', { metaKey: true, shiftKey: true }), { kind: 'redo' }],
    [key('y', 'KeyY', { ctrlKey: true }), { kind: 'redo' }],
    [key('a', 'KeyA', { ctrlKey: true }), { kind: 'selectAll' }],
    [key('c', 'KeyC', { metaKey: true }), { kind: 'copy' }],
    [key('v', 'KeyV', { ctrlKey: true }), { kind: 'paste' }],
    [key('+', 'Equal', { ctrlKey: true, shiftKey: true }), { kind: 'zoomIn' }],
    [key('_', 'Minus', { ctrlKey: true }), { kind: 'zoomOut' }],
    [key('0', 'Digit0', { ctrlKey: true }), { kind: 'fit' }],
    [key('Delete', 'Delete'), { kind: 'delete' }],
    [key('Backspace', 'Backspace'), { kind: 'delete' }],
    [key(']', 'BracketRight'), { kind: 'front' }],
    [key('ㅁ', 'BracketLeft'), { kind: 'back' }],
    [key('3', 'Digit3'), { kind: 'recentTool', index: 3 }],
    [key('r', 'KeyR'), { kind: 'tool', letter: 'R' }],
    // A Korean layout types a jamo; the physical key still names the tool.
    [key('ㄱ', 'KeyR'), { kind: 'tool', letter: 'R' }],
    [key('v', 'KeyF'), { kind: 'tool', letter: 'V' }],
  ])('%o', (input, expected) => {
    expect(shortcutFor(input, letters)).toEqual(expected);
  });

  it.each([
    key('r', 'KeyR', { inTextField: true }),
    key('Delete', 'Delete', { inTextField: true }),
    key('x', 'KeyX', { ctrlKey: true }),
    key('k', 'KeyK'),
    key('r', 'KeyR', { altKey: true }),
  ])('leaves %o alone', (input) => {
    expect(shortcutFor(input, letters)).toBeNull();
  });
});
