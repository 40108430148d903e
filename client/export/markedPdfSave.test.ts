import { createCanvas } from '@napi-rs/canvas';
import { describe, expect, it } from 'vitest';
import { box, markup } from '../editor/kernels/testAnnotations';
import { embeddedMarkups } from './embeddedMarkups';
import { markedPdfBytes, markedPdfName } from './markedPdfSave';
import { pageInfos } from './pageGeometry';

describe('standalone save', () => {
  it.each([
    ['plan.pdf', 'plan_marked.pdf'],
    ['Site.PNG', 'Site_marked.pdf'],
    ['photo.jpeg', 'photo_marked.pdf'],
    ['도면.v2.webp', '도면.v2_marked.pdf'],
    ['noextension', 'noextension_marked.pdf'],
  ])('names %s as %s', (name, expected) => {
    expect(markedPdfName(name)).toBe(expected);
  });

  it('wraps an image drawing into a page of its size and keeps the markups in it', async () => {
    const png = createCanvas(300, 200).toBuffer('image/png');
    const list = [markup('rect', 'rect', box(10, 10, 50, 50), { id: 'x' })];
    const bytes = await markedPdfBytes({ fileName: 'site.png', originalBuffer: new Uint8Array(png) }, list, new Map());
    expect(await pageInfos(bytes)).toEqual([{ width: 300, height: 200, rotation: 0 }]);
    expect(await embeddedMarkups({ fileName: 'site_marked.pdf', originalBuffer: bytes })).toEqual(list);
    // The image itself carries no markups to look for.
    expect(await embeddedMarkups({ fileName: 'site.png', originalBuffer: new Uint8Array(png) })).toEqual([]);
  });
});
