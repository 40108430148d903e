// The 12-colour measurement palette and the palette rules of the measuring tools.
import type { Annotation } from '../../editor/annotations/annotation';

export interface PaletteEntry {
  id: string;
  stroke: string;
  name: string;
}

export const MEASURE_PALETTE: readonly PaletteEntry[] = [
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

export const FILL_ALPHA = 0.22;

export function paletteEntry(index: number): PaletteEntry {
  const n = MEASURE_PALETTE.length;
  return MEASURE_PALETTE[((index % n) + n) % n]!;
}

export function paletteById(id: string): PaletteEntry {
  return MEASURE_PALETTE.find((entry) => entry.id === id) ?? MEASURE_PALETTE[0]!;
}

/** The palette entry whose stroke equals `colour` (any letter case), else null. */
export function paletteByStroke(colour: string): PaletteEntry | null {
  const wanted = colour.trim().toLowerCase();
  return MEASURE_PALETTE.find((entry) => entry.stroke.toLowerCase() === wanted) ?? null;
}

/** The same RGB at alpha 0.22; "#abc" is expanded first. Colours that are not hex stay as they are. */
export function fillOf(stroke: string, alpha = FILL_ALPHA): string {
  let hex = stroke.trim().replace(/^#/, '');
  if (/^[0-9a-f]{3}$/i.test(hex)) hex = [...hex].map((c) => c + c).join('');
  if (!/^[0-9a-f]{6}$/i.test(hex)) return stroke;
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return `rgba(${r},${g},${b},${alpha})`;
}

/** The next area measurement's colour: one step per polygon measurement anywhere in the editor. */
export function areaColour(annotations: readonly Annotation[]): string {
  const polygons = annotations.filter((a) => a.type === 'measurement' && a.geometry.type === 'polygon').length;
  return paletteEntry(polygons).stroke;
}

/** The next length measurement's colour: one step per line measurement or dimension. */
export function lengthColour(annotations: readonly Annotation[]): string {
  const lines = annotations.filter((a) => (a.type === 'dimension' || a.type === 'measurement') && a.geometry.type === 'line').length;
  return paletteEntry(lines).stroke;
}
