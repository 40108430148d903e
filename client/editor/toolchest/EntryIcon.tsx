// The small picture of a tool-chest tile: the template's kind drawn in its colours, width and dash
// (a visible review status colours it instead), or the symbol's own drawing.
import type { ReviewLook } from '../kernels/markupColours';
import { symbolById } from '../tools/symbols';
import type { ChestEntry, ToolTemplate } from './toolChestModel';

const SIZE = 28;

/** Nine half-circle lobes round an ellipse, for the cloud tile. */
function cloudPath(): string {
  const cx = 14;
  const cy = 14;
  const rx = 9;
  const ry = 7;
  const points = Array.from({ length: 9 }, (_, i) => {
    const angle = (i / 9) * Math.PI * 2;
    return [cx + rx * Math.cos(angle), cy + ry * Math.sin(angle)] as const;
  });
  let d = `M${points[0]![0].toFixed(2)} ${points[0]![1].toFixed(2)}`;
  points.forEach((_, i) => {
    const [x, y] = points[(i + 1) % points.length]!;
    const [px, py] = points[i]!;
    const r = Math.hypot(x - px, y - py) / 2;
    d += ` A${r.toFixed(2)} ${r.toFixed(2)} 0 0 1 ${x.toFixed(2)} ${y.toFixed(2)}`;
  });
  return d;
}
const CLOUD = cloudPath();

function colourOf(template: ToolTemplate, reviews: ReadonlyMap<string, ReviewLook>): string {
  const review = template.reviewStatus && template.reviewStatus !== 'none' ? reviews.get(template.reviewStatus)?.color : null;
  return review ?? template.style.strokeColor ?? template.style.fontColor ?? 'currentColor';
}

function Shape({ template, colour }: { template: ToolTemplate; colour: string }) {
  const style = template.style;
  const width = Math.max(1, Math.min(6, style.strokeWidth ?? 1.5));
  const stroke = { stroke: colour, strokeWidth: width, strokeDasharray: style.dashPattern?.join(' '), fill: 'none' };
  const fill = style.fillColor ?? 'none';
  switch (template.annotationType) {
    case 'oval':
      return <ellipse cx={14} cy={14} rx={10} ry={7} {...stroke} fill={fill} />;
    case 'cloud':
      return <path d={CLOUD} {...stroke} fill={fill} />;
    case 'callout':
      return (
        <g {...stroke}>
          <rect x={10} y={5} width={15} height={11} rx={1.5} fill={fill} />
          <path d="M10 14 L3 23" />
        </g>
      );
    case 'arrow':
      return (
        <g {...stroke}>
          <path d="M5 23 L21 7" />
          <path d="M21 7 L13 9 M21 7 L19 15" />
        </g>
      );
    case 'polyline':
    case 'line':
      return <path d="M4 20 L10 8 L16 19 L24 7" {...stroke} strokeLinejoin="round" />;
    case 'highlight':
      return <rect x={3} y={10} width={22} height={8} rx={1} fill={style.fillColor ?? colour} fillOpacity={style.fillColor ? 1 : 0.35} />;
    case 'text':
      return (
        <text x={14} y={20} textAnchor="middle" fontSize={16} fontWeight={700} fill={colour}>
          {'A'}
        </text>
      );
    case 'dimension':
    case 'length':
      return (
        <g {...stroke}>
          <path d="M4 14 L24 14" />
          <path d="M8 10 L4 14 L8 18 M20 10 L24 14 L20 18" />
        </g>
      );
    case 'count':
      return (
        <g>
          <circle cx={14} cy={14} r={9} fill={colour} />
          <text x={14} y={18} textAnchor="middle" fontSize={11} fontWeight={700} fill="var(--on-accent)">
            {'1'}
          </text>
        </g>
      );
    case 'area':
    case 'measurement':
      return <rect x={5} y={7} width={18} height={14} {...stroke} fill={colour} fillOpacity={0.3} />;
    default:
      return <rect x={5} y={7} width={18} height={14} {...stroke} fill={fill} />;
  }
}

export function EntryIcon({ entry, reviews }: { entry: ChestEntry; reviews: ReadonlyMap<string, ReviewLook> }) {
  if (entry.kind === 'symbol') {
    const symbol = symbolById(entry.symbolId);
    // The drawing is our own symbol library's markup, never outside input.
    return (
      <svg
        className="vd-entry-icon"
        width={SIZE}
        height={SIZE}
        viewBox="0 0 100 100"
        aria-hidden="true"
        dangerouslySetInnerHTML={{ __html: symbol?.svgBody ?? '' }}
      />
    );
  }
  return (
    <svg className="vd-entry-icon" width={SIZE} height={SIZE} viewBox={`0 0 ${SIZE} ${SIZE}`} aria-hidden="true">
      <Shape template={entry.template} colour={colourOf(entry.template, reviews)} />
    </svg>
  );
}
