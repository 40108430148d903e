import { describe, expect, it } from 'vitest';
import { colourLiterals } from './colourLiterals.js';

describe('colour literal check', () => {
  it.each([
    ['color: #fff;', ['1: #fff']],
    ['background: rgba(0, 0, 0, 0.2);\nborder: 1px solid #D9DCE1;', ['1: rgba(', '2: #D9DCE1']],
    ["fill: 'hsl(120 50% 50%)'", ['1: hsl(']],
    ['color: var(--text-muted);', []],
    ['<span>&#8230;</span>', []],
  ])('%j', (text, found) => {
    expect(colourLiterals(text)).toEqual(found);
  });
});
