import { describe, expect, it } from 'vitest';
import { wrapText } from './textWrap';

const mono = (s: string) => s.length * 10;

describe('wrapText', () => {
  it.each([
    ['fits on one line', 'ab cd', 50, ['ab cd']],
    ['breaks between words', 'ab cd ef', 50, ['ab cd', 'ef']],
    ['keeps line breaks and empty lines', 'ab\n\ncd', 50, ['ab', '', 'cd']],
    ['breaks a long word between characters', 'abcdefg', 30, ['abc', 'def', 'g']],
    ['empty text is one empty line', '', 50, ['']],
  ])('%s', (_name, text, limit, expected) => {
    expect(wrapText(text, limit, mono)).toEqual(expected);
  });
});
