// 5,000 annotations of mixed kinds spread over an A1 page, for the editor benchmarks.

const KINDS = [
  { type: 'rect', geometry: 'rect', style: { strokeColor: '#2563EB', fillColor: 'rgba(37,99,235,0.1)', strokeWidth: 1.5 } },
  { type: 'oval', geometry: 'ellipse', style: { strokeColor: '#0e9f6e', fillColor: 'rgba(14,159,110,0.08)', strokeWidth: 1.5 } },
  { type: 'highlight', geometry: 'rect', style: { fillColor: 'rgba(245,158,11,0.30)', fillOpacity: 0.3, strokeWidth: 0 } },
  { type: 'arrow', geometry: 'line', style: { strokeColor: '#0e9f6e', strokeWidth: 1.75, arrowhead: true } },
  { type: 'polyline', geometry: 'line', style: { strokeColor: '#0e9f6e', strokeWidth: 1.75 } },
  { type: 'cloud', geometry: 'polygon', style: { strokeColor: '#0e9f6e', fillColor: 'rgba(0,0,0,0)', strokeWidth: 1.5 } },
  { type: 'text', geometry: 'point', style: { fontColor: '#18181B', fontSize: 14 }, label: '확인 필요' },
  { type: 'callout', geometry: 'polygon', style: { strokeColor: '#0e9f6e', fontSize: 14 }, label: '누수 의심' },
];

export function mixedMarkups(count = 5000, page = { width: 2384, height: 1684 }) {
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  const out = [];
  for (let i = 0; i < count; i++) {
    const kind = KINDS[i % KINDS.length];
    const x = random() * (page.width - 80);
    const y = random() * (page.height - 80);
    const w = 10 + random() * 60;
    const h = 10 + random() * 60;
    const points = {
      rect: [{ x, y }, { x: x + w, y }, { x: x + w, y: y + h }, { x, y: y + h }],
      ellipse: [{ x, y }, { x: x + w, y }, { x: x + w, y: y + h }, { x, y: y + h }],
      line: [{ x, y }, { x: x + w, y: y + h / 2 }, { x: x + w / 2, y: y + h }],
      polygon: kind.type === 'callout' ? [{ x, y }, { x: x + 20, y: y - 30 }, { x: x + 80, y: y - 10 }] : [{ x, y }, { x: x + w, y }, { x: x + w / 2, y: y + h }],
      point: [{ x, y }],
    }[kind.geometry];
    out.push({
      id: `bench_${i}`,
      type: kind.type,
      source: 'user',
      status: 'active',
      pageIndex: 0,
      fileId: 'f0',
      geometry: { type: kind.geometry, points },
      style: { ...kind.style },
      label: kind.label ?? null,
      createdAt: '2026-01-01T00:00:00.000Z',
      updatedAt: '2026-01-01T00:00:00.000Z',
    });
  }
  return out;
}
