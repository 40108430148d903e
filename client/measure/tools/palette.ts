// The palette rules of the measuring tools, over the editor's 12-colour palette.
import type { Annotation } from '../../editor/annotations/annotation';
import { PALETTE, paletteById, paletteByStroke, paletteEntry, type PaletteEntry } from '../../editor/kernels/palette';

export { paletteById, paletteByStroke, paletteEntry, type PaletteEntry };

/** The measurement palette is the editor's 12-colour palette. */
export const MEASURE_PALETTE = PALETTE;

export const FILL_ALPHA = 0.22;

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
