import { describe, expect, it } from 'vitest';
import { authorColor, authorLabel } from './authorColors';

describe('author colours and labels', () => {
  it.each([
    ['', '#9aa0a8'],
    [null, '#9aa0a8'],
    ['a', '#65a30d'], // h = 97 → entry 7
    ['ab', '#0891b2'], // h = 97·31 + 98 = 3105 → entry 5
  ])('colour of %s', (id, colour) => {
    expect(authorColor(id)).toBe(colour);
  });

  it('wraps the hash to 32 bits like the reference rule and uses its absolute value', () => {
    // h for a long id overflows; the same id always gives the same colour.
    const id = '7f3c9a1e-55aa-4c1d-9e0f-0123456789ab';
    let h = 0;
    for (const c of id) h = (h * 31 + c.charCodeAt(0)) | 0;
    const palette = ['#2d6bff', '#e08600', '#0e9f6e', '#e5484d', '#8b5cf6', '#0891b2', '#d6409f', '#65a30d', '#ea580c', '#475569'];
    expect(authorColor(id)).toBe(palette[Math.abs(h) % 10]);
  });

  it('labels me, named members, unknown ids and no author', () => {
    const names = new Map([['u2', '박검토']]);
    expect([authorLabel('u1', 'u1', names), authorLabel('u2', 'u1', names), authorLabel('0123456789', 'u1', names), authorLabel(null, 'u1')]).toEqual([
      '나',
      '박검토',
      '01234567',
      '—',
    ]);
  });
});
