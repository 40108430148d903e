import { describe, expect, it } from 'vitest';
import { exifTimeToIso, photoTakenAt } from './photoExif';

/** A JPEG holding only an EXIF block with the given date tags (36867 original, 36868 digitised). */
function jpegWithExif(order: 'II' | 'MM', tags: { tag: number; text: string }[]): Uint8Array {
  const little = order === 'II';
  const tiff: number[] = [];
  const u16 = (v: number) => (little ? tiff.push(v & 0xff, v >> 8) : tiff.push(v >> 8, v & 0xff));
  const u32 = (v: number) =>
    little ? tiff.push(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, v >>> 24) : tiff.push(v >>> 24, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
  tiff.push(order.charCodeAt(0), order.charCodeAt(1));
  u16(42);
  u32(8);
  // IFD0: one entry pointing at the Exif directory.
  const exifAt = 8 + 2 + 12 + 4;
  u16(1);
  u16(34665);
  u16(4);
  u32(1);
  u32(exifAt);
  u32(0);
  // The Exif directory, its texts after it.
  let dataAt = exifAt + 2 + tags.length * 12 + 4;
  u16(tags.length);
  for (const { tag, text } of tags) {
    u16(tag);
    u16(2);
    u32(text.length + 1);
    u32(dataAt);
    dataAt += text.length + 1;
  }
  u32(0);
  for (const { text } of tags) tiff.push(...[...text].map((c) => c.charCodeAt(0)), 0);
  const app1 = [...'Exif'].map((c) => c.charCodeAt(0)).concat([0, 0], tiff);
  const length = app1.length + 2;
  return new Uint8Array([0xff, 0xd8, 0xff, 0xe1, length >> 8, length & 0xff, ...app1, 0xff, 0xd9]);
}

/** The same file with the APP0 segment most cameras write first. */
function withJfif(jpeg: Uint8Array): Uint8Array {
  const app0 = [0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00];
  return new Uint8Array([0xff, 0xd8, ...app0, ...jpeg.slice(2)]);
}

const local = (text: string) => new Date(text).toISOString();

describe('photo capture time', () => {
  it.each([
    ['little-endian original', jpegWithExif('II', [{ tag: 36867, text: '2024:05:17 14:03:09' }]), local('2024-05-17T14:03:09')],
    ['big-endian original', jpegWithExif('MM', [{ tag: 36867, text: '2023:12:31 23:59:59' }]), local('2023-12-31T23:59:59')],
    ['digitised when no original', jpegWithExif('II', [{ tag: 36868, text: '2022:01:02 03:04:05' }]), local('2022-01-02T03:04:05')],
    [
      'original before digitised',
      jpegWithExif('MM', [
        { tag: 36867, text: '2021:06:01 08:00:00' },
        { tag: 36868, text: '2021:06:02 09:00:00' },
      ]),
      local('2021-06-01T08:00:00'),
    ],
    ['after a JFIF segment', withJfif(jpegWithExif('MM', [{ tag: 36867, text: '2020:03:04 05:06:07' }])), local('2020-03-04T05:06:07')],
    ['no date tags', jpegWithExif('II', []), null],
    ['truncated block', jpegWithExif('II', [{ tag: 36867, text: '2024:05:17 14:03:09' }]).slice(0, 30), null],
    ['not a JPEG', new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg"/>'), null],
  ])('%s', async (_name, bytes, expected) => {
    expect(await photoTakenAt(bytes)).toBe(expected);
  });

  it.each([
    ['2024:02:29 12:00:00', local('2024-02-29T12:00:00')],
    ['2023:02:29 12:00:00', null],
    ['2024:13:01 00:00:00', null],
    ['0000:00:00 00:00:00', null],
    ['    :  :     :  :  ', null],
    [42, null],
  ])('reads %s', (text, expected) => expect(exifTimeToIso(text)).toBe(expected));
});
