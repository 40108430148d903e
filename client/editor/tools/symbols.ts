// The KS symbol library: each symbol's drawing is SVG inner markup in a 100 × 100 box, stroked in
// the current colour.
import type { TextKey } from '../../core/i18n/ko';

export type SymbolCategory = 'door' | 'window' | 'sanitary' | 'stair' | 'electrical' | 'structural';

export interface KsSymbol {
  id: string;
  name: string;
  category: SymbolCategory;
  widthMm: number;
  heightMm: number;
  reference: string;
  svgBody: string;
}

export const SYMBOL_CATEGORIES: readonly { id: SymbolCategory; label: TextKey }[] = [
  { id: 'door', label: 'symbolCategory.door' },
  { id: 'window', label: 'symbolCategory.window' },
  { id: 'sanitary', label: 'symbolCategory.sanitary' },
  { id: 'stair', label: 'symbolCategory.stair' },
  { id: 'electrical', label: 'symbolCategory.electrical' },
  { id: 'structural', label: 'symbolCategory.structural' },
];

const g = (inner: string) => `<g fill="none" stroke="currentColor" stroke-width="3">${inner}</g>`;
const dashed = 'stroke-dasharray="6 4"';

export const KS_SYMBOLS: readonly KsSymbol[] = [
  {
    id: 'door-single-swing',
    name: '외여닫이문',
    category: 'door',
    widthMm: 900,
    heightMm: 2100,
    reference: 'KS F 1501',
    svgBody: g(`<line x1="10" y1="90" x2="10" y2="10"/><path d="M10 10 A80 80 0 0 1 90 90" ${dashed}/><line x1="0" y1="90" x2="100" y2="90"/>`),
  },
  {
    id: 'door-double-swing',
    name: '쌍여닫이문',
    category: 'door',
    widthMm: 1800,
    heightMm: 2100,
    reference: 'KS F 1501',
    svgBody: g(
      `<line x1="5" y1="90" x2="5" y2="45"/><line x1="95" y1="90" x2="95" y2="45"/><path d="M5 45 A45 45 0 0 1 50 90" ${dashed}/><path d="M95 45 A45 45 0 0 0 50 90" ${dashed}/><line x1="0" y1="90" x2="100" y2="90"/>`,
    ),
  },
  {
    id: 'door-sliding',
    name: '미닫이문',
    category: 'door',
    widthMm: 1500,
    heightMm: 2100,
    reference: 'KS F 1502',
    svgBody: g(`<line x1="0" y1="60" x2="100" y2="60" ${dashed}/><rect x="5" y="42" width="50" height="10"/><rect x="45" y="56" width="50" height="10"/>`),
  },
  {
    id: 'window-single',
    name: '외여닫이창',
    category: 'window',
    widthMm: 1200,
    heightMm: 1200,
    reference: 'KS F 3117',
    svgBody: g(`<rect x="5" y="40" width="90" height="20"/><line x1="5" y1="50" x2="95" y2="50"/><path d="M5 40 L50 10 L95 40"/>`),
  },
  {
    id: 'window-fixed',
    name: '붙박이창',
    category: 'window',
    widthMm: 1200,
    heightMm: 1500,
    reference: 'KS F 3117',
    svgBody: g(`<rect x="5" y="30" width="90" height="40"/><line x1="5" y1="30" x2="95" y2="70"/><line x1="95" y1="30" x2="5" y2="70"/>`),
  },
  {
    id: 'sanitary-toilet',
    name: '양변기',
    category: 'sanitary',
    widthMm: 380,
    heightMm: 680,
    reference: 'KS L 2202',
    svgBody: g(`<rect x="15" y="5" width="70" height="25" rx="4"/><ellipse cx="50" cy="62" rx="30" ry="33"/>`),
  },
  {
    id: 'sanitary-washbasin',
    name: '세면기',
    category: 'sanitary',
    widthMm: 600,
    heightMm: 460,
    reference: 'KS L 2202',
    svgBody: g(`<rect x="5" y="10" width="90" height="80" rx="10"/><ellipse cx="50" cy="55" rx="30" ry="25"/><circle cx="50" cy="22" r="4"/>`),
  },
  {
    id: 'stair-straight',
    name: '직선계단',
    category: 'stair',
    widthMm: 1200,
    heightMm: 3000,
    reference: 'KS F 1501',
    svgBody:
      g(
        `<rect x="5" y="5" width="90" height="90"/>${[20, 35, 50, 65, 80].map((y) => `<line x1="5" y1="${y}" x2="95" y2="${y}"/>`).join('')}<path d="M50 88 L50 14 M42 24 L50 14 L58 24"/>`,
      ) + '<text x="62" y="92" font-size="12" fill="currentColor">UP</text>',
  },
  {
    id: 'electrical-outlet',
    name: '콘센트',
    category: 'electrical',
    widthMm: 100,
    heightMm: 100,
    reference: 'KS C 8305',
    svgBody: g(
      `<circle cx="50" cy="50" r="35"/><line x1="38" y1="35" x2="38" y2="55"/><line x1="62" y1="35" x2="62" y2="55"/><path d="M40 70 A10 10 0 0 1 60 70"/>`,
    ),
  },
  {
    id: 'structural-column',
    name: '기둥',
    category: 'structural',
    widthMm: 500,
    heightMm: 500,
    reference: 'KS F 1501',
    svgBody: g(`<rect x="10" y="10" width="80" height="80"/><line x1="10" y1="10" x2="90" y2="90"/><line x1="90" y1="10" x2="10" y2="90"/>`),
  },
];

export function symbolById(id: string): KsSymbol | undefined {
  return KS_SYMBOLS.find((s) => s.id === id);
}
