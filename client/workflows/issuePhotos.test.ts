import { describe, expect, it } from 'vitest';
import { inlineSize, photoExtension, photoGroups, photoPaths, type IssuePhoto } from './issuePhotos';

describe('issue photo files', () => {
  it.each([
    ['IMG_1.JPG', 'image/jpeg', 'jpg'],
    ['shot.heic', 'image/heic', 'heic'],
    ['plan.svg', 'image/svg+xml', 'svg'],
    ['photo.PNG', '', 'png'],
    ['no-extension', '', 'jpg'],
    ['weird.$$$', 'application/', 'jpg'],
  ])('%s (%s) is stored as .%s', (name, type, ext) => expect(photoExtension(name, type)).toBe(ext));

  it('keeps the original and its display copy side by side', () => {
    expect(photoPaths('p1', 'i1', 'u1', 'png')).toEqual({ original: 'p1/issue_i1__u1.png', inline: 'p1/issue_i1__u1_inline.jpg' });
  });

  it.each([
    [4000, 3000, { width: 1600, height: 1200 }],
    [3000, 4000, { width: 1200, height: 1600 }],
    [1601, 3, { width: 1600, height: 3 }],
    [5000, 1, { width: 1600, height: 1 }],
    [1600, 900, null],
    [1200, 1200, null],
  ])('%i × %i → %o', (w, h, size) => expect(inlineSize(w, h)).toEqual(size));

  it('groups before, after, then general, leaving empty groups out', () => {
    const photo = (id: string, phase: IssuePhoto['phase']) => ({ id, phase }) as IssuePhoto;
    const groups = photoGroups([photo('a', null), photo('b', 'after'), photo('c', null)]);
    expect(groups.map((g) => [g.phase, g.photos.map((p) => p.id)])).toEqual([
      ['after', ['b']],
      [null, ['a', 'c']],
    ]);
  });
});
