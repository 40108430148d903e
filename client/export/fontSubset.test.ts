import { readFileSync } from 'node:fs';
import fontkit from '@pdf-lib/fontkit';
import { describe, expect, it } from 'vitest';
import { subsetTrueType } from './fontSubset';

const nanum = new Uint8Array(readFileSync('/usr/share/fonts/truetype/nanum/NanumGothic.ttf'));

describe('TrueType subset', () => {
  it('keeps the outlines asked for under their ids, with the parts of composite ones, and empties the others', () => {
    const whole = fontkit.create(nanum);
    // 뷁 is a composite of jamo glyphs in this font; Z is drawn by no Hangul glyph.
    const [han, geul, bwelk, unused] = ['한', '글', '뷁', 'Z'].map((ch) => whole.glyphForCodePoint(ch.codePointAt(0)!).id);
    const cut = subsetTrueType(nanum, [han!, geul!, bwelk!]);
    expect(cut).not.toBeNull();
    expect(cut!.length).toBeLessThan(nanum.length / 10);
    const font = fontkit.create(cut!);
    expect(font.numGlyphs).toBe(whole.numGlyphs);
    for (const id of [han!, geul!, bwelk!]) {
      expect(whole.getGlyph(id).path.toSVG()).not.toBe('');
      expect(font.getGlyph(id).path.toSVG()).toBe(whole.getGlyph(id).path.toSVG());
      expect(font.getGlyph(id).advanceWidth).toBe(whole.getGlyph(id).advanceWidth);
    }
    expect(font.getGlyph(unused!).path.toSVG()).toBe('');
    expect(font.glyphForCodePoint('Z'.codePointAt(0)!).id).toBe(unused);
  });

  it('answers null for what it cannot cut, so the whole font is embedded', () => {
    const cff = new Uint8Array(nanum);
    cff.set([0x4f, 0x54, 0x54, 0x4f]); // 'OTTO': CFF outlines
    const truncated = nanum.slice(0, 4096);
    for (const input of [cff, truncated, new Uint8Array(8)]) expect(subsetTrueType(input, [1, 2, 3])).toBeNull();
  });
});
