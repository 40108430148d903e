// The 12-colour palette: automatic and new layer colours, swatch pickers and measurement colours.

export interface PaletteEntry {
  id: string;
  stroke: string;
  name: string;
}

export const PALETTE: readonly PaletteEntry[] = [
  { id: 'blue', stroke: '#2563EB', name: '파랑' },
  { id: 'red', stroke: '#DC2626', name: '빨강' },
  { id: 'amber', stroke: '#D97706', name: '주황' },
  { id: 'teal', stroke: '#0D9488', name: '청록' },
  { id: 'pink', stroke: '#DB2777', name: '분홍' },
  { id: 'indigo', stroke: '#4F46E5', name: '남색' },
  { id: 'lime', stroke: '#65A30D', name: '연두' },
  { id: 'cyan', stroke: '#0891B2', name: '하늘' },
  { id: 'rose', stroke: '#E11D48', name: '장미' },
  { id: 'brown', stroke: '#92400E', name: '갈색' },
  { id: 'slate', stroke: '#475569', name: '슬레이트' },
  { id: 'fuchsia', stroke: '#C026D3', name: '자홍' },
];

/** The entry at `index`, wrapping round the palette (negative indices too). */
export function paletteEntry(index: number): PaletteEntry {
  const n = PALETTE.length;
  return PALETTE[((index % n) + n) % n]!;
}

export function paletteById(id: string): PaletteEntry {
  return PALETTE.find((entry) => entry.id === id) ?? PALETTE[0]!;
}

/** The palette entry whose stroke equals `colour` (any letter case), else null. */
export function paletteByStroke(colour: string): PaletteEntry | null {
  const wanted = colour.trim().toLowerCase();
  return PALETTE.find((entry) => entry.stroke.toLowerCase() === wanted) ?? null;
}
