#!/usr/bin/env node
// Makes the sample drawings shipped in assets/samples: a multi-page architectural PDF (an A1 floor
// plan and two A3 sheets with a Korean title block), a PNG plan and a DXF plan. Everything is drawn
// here; nothing is downloaded. Run: node assets/samples/make_samples.mjs [output folder]
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { deflateSync } from 'node:zlib';

const require = createRequire(new URL('../../client/package.json', import.meta.url));
const { PDFDocument, rgb } = require('pdf-lib');
const fontkit = require('@pdf-lib/fontkit');

// NanumBarunGothic (fonts-nanum): fontkit's subsetting keeps its Hangul glyphs intact, so the sheets
// stay small with a real text layer ("축척 1:100" can be found as text).
const FONT = '/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf';
const MM = 72 / 25.4; // PDF points per paper millimetre
const A1 = [2384, 1684];
const A3 = [1191, 842];
const FIXED_DATE = new Date('2025-01-01T00:00:00Z');

// The plan every sample shows, in millimetres of the building: outer walls, inner walls and rooms.
export const PLAN = {
  width: 36000,
  depth: 20000,
  walls: [
    [[0, 0], [36000, 0]], [[36000, 0], [36000, 20000]], [[36000, 20000], [0, 20000]], [[0, 20000], [0, 0]],
    [[12000, 0], [12000, 20000]], [[24000, 0], [24000, 12000]], [[12000, 12000], [36000, 12000]],
    [[0, 9000], [12000, 9000]], [[24000, 12000], [24000, 20000]],
  ],
  rooms: [
    { name: '거실', at: [6000, 4500] },
    { name: '주방·식당', at: [6000, 14500] },
    { name: '침실 1', at: [18000, 6000] },
    { name: '침실 2', at: [30000, 6000] },
    { name: '욕실', at: [18000, 16000] },
    { name: '현관', at: [30000, 16000] },
  ],
  columns: [[0, 0], [12000, 0], [24000, 0], [36000, 0], [0, 20000], [12000, 20000], [24000, 20000], [36000, 20000]],
  doors: [{ at: [12000, 3000], radius: 900 }, { at: [24000, 8000], radius: 900 }, { at: [30000, 12000], radius: 1000 }],
};

async function makePdf() {
  const pdf = await PDFDocument.create();
  pdf.registerFontkit(fontkit);
  const font = await pdf.embedFont(readFileSync(FONT), { subset: true });
  pdf.setTitle('1층 평면도 외 2매');
  pdf.setCreator('Veridraft samples');
  pdf.setProducer('Veridraft samples');
  pdf.setCreationDate(FIXED_DATE);
  pdf.setModificationDate(FIXED_DATE);

  const sheets = [
    { size: A1, no: 'A-101', title: '1층 평면도', scale: 100 },
    { size: A3, no: 'A-201', title: '단면도', scale: 100 },
    { size: A3, no: 'A-301', title: '창호 상세도', scale: 100 },
  ];
  for (const sheet of sheets) {
    const page = pdf.addPage(sheet.size);
    const [w, h] = sheet.size;
    border(page, w, h);
    titleBlock(page, font, w, sheet);
    if (sheet.no === 'A-101') floorPlan(page, font, w, h, sheet.scale);
    else if (sheet.no === 'A-201') section(page, font, w, h, sheet.scale);
    else windowDetail(page, font, w, h);
  }
  return pdf.save({ useObjectStreams: true });
}

function border(page, w, h) {
  const m = 10 * MM;
  page.drawRectangle({ x: m, y: m, width: w - 2 * m, height: h - 2 * m, borderWidth: 1.5, borderColor: rgb(0, 0, 0) });
}

function titleBlock(page, font, w, sheet) {
  const m = 10 * MM;
  const bw = 180 * MM;
  const bh = 56 * MM;
  const x = w - m - bw;
  const y = m;
  const ink = rgb(0, 0, 0);
  page.drawRectangle({ x, y, width: bw, height: bh, borderWidth: 1.2, borderColor: ink });
  const rows = [
    ['공사명', '베리드래프트 시범 공동주택 신축공사'],
    ['도면명', sheet.title],
    ['도면번호', sheet.no],
    ['축척', `1:${sheet.scale}`],
    ['일자', '2025-01-01'],
  ];
  const rowH = bh / rows.length;
  rows.forEach(([label, value], i) => {
    const ry = y + bh - (i + 1) * rowH;
    if (i > 0) page.drawLine({ start: { x, y: ry + rowH }, end: { x: x + bw, y: ry + rowH }, thickness: 0.6, color: ink });
    page.drawText(label, { x: x + 4 * MM, y: ry + rowH / 2 - 4, size: 10, font, color: ink });
    page.drawText(value, { x: x + 34 * MM, y: ry + rowH / 2 - 4, size: 11, font, color: ink });
  });
  page.drawLine({ start: { x: x + 30 * MM, y }, end: { x: x + 30 * MM, y: y + bh }, thickness: 0.6, color: ink });
}

function floorPlan(page, font, w, h, scale) {
  const k = MM / scale; // points per building millimetre
  const ox = (w - PLAN.width * k) / 2;
  const oy = (h - PLAN.depth * k) / 2 + 20 * MM;
  const p = ([x, y]) => ({ x: ox + x * k, y: oy + y * k });
  const ink = rgb(0.05, 0.05, 0.05);
  for (const [a, b] of PLAN.walls) {
    const outer = a[0] === b[0] ? a[0] === 0 || a[0] === PLAN.width : a[1] === 0 || a[1] === PLAN.depth;
    page.drawLine({ start: p(a), end: p(b), thickness: (outer ? 200 : 120) * k, color: ink });
  }
  for (const c of PLAN.columns) {
    const { x, y } = p(c);
    page.drawRectangle({ x: x - 250 * k, y: y - 250 * k, width: 500 * k, height: 500 * k, color: ink });
  }
  for (const d of PLAN.doors) {
    const { x, y } = p(d.at);
    page.drawSvgPath(`M 0 0 A ${d.radius * k} ${d.radius * k} 0 0 1 ${d.radius * k} ${d.radius * k}`, {
      x, y, borderColor: ink, borderWidth: 0.6, borderDashArray: [3, 2],
    });
  }
  for (const room of PLAN.rooms) {
    const { x, y } = p(room.at);
    const size = 16;
    page.drawText(room.name, { x: x - font.widthOfTextAtSize(room.name, size) / 2, y, size, font, color: ink });
  }
  // Dimension lines along the bottom and the left, with ticks and lengths in millimetres.
  const dimY = -2500;
  for (const [x0, x1] of [[0, 12000], [12000, 24000], [24000, 36000], [0, 36000]]) {
    const y = x1 - x0 === 36000 ? dimY - 1500 : dimY;
    dimension(page, font, p([x0, y]), p([x1, y]), `${x1 - x0}`, 'h');
  }
  for (const [y0, y1] of [[0, 9000], [9000, 20000]]) dimension(page, font, p([-2500, y0]), p([-2500, y1]), `${y1 - y0}`, 'v');
  page.drawText('1층 평면도  축척 1:100', { x: ox, y: oy + PLAN.depth * k + 20 * MM, size: 28, font, color: ink });
}

function dimension(page, font, a, b, text, dir) {
  const ink = rgb(0.1, 0.1, 0.5);
  page.drawLine({ start: a, end: b, thickness: 0.6, color: ink });
  for (const q of [a, b]) {
    page.drawLine({ start: { x: q.x - 4, y: q.y - 4 }, end: { x: q.x + 4, y: q.y + 4 }, thickness: 1, color: ink });
    if (dir === 'h') page.drawLine({ start: { x: q.x, y: q.y - 8 }, end: { x: q.x, y: q.y + 8 }, thickness: 0.4, color: ink });
    else page.drawLine({ start: { x: q.x - 8, y: q.y }, end: { x: q.x + 8, y: q.y }, thickness: 0.4, color: ink });
  }
  const size = 11;
  const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
  if (dir === 'h') page.drawText(text, { x: mid.x - font.widthOfTextAtSize(text, size) / 2, y: mid.y + 4, size, font, color: ink });
  else page.drawText(text, { x: mid.x - 4 - font.widthOfTextAtSize(text, size), y: mid.y - 4, size, font, color: ink });
}

function section(page, font, w, h, scale) {
  const k = MM / scale;
  const ox = 60 * MM;
  const oy = 90 * MM;
  const ink = rgb(0, 0, 0);
  const levels = [0, 3000, 6000, 9000];
  levels.forEach((level, i) => {
    page.drawRectangle({ x: ox, y: oy + level * k, width: 36000 * k, height: 200 * k, color: ink });
    page.drawText(`${i === levels.length - 1 ? '지붕' : `${i + 1}층`} FL+${level}`, {
      x: ox + 36000 * k + 6 * MM, y: oy + level * k, size: 10, font, color: ink,
    });
  });
  for (const x of [0, 12000, 24000, 36000]) {
    page.drawLine({ start: { x: ox + x * k, y: oy }, end: { x: ox + x * k, y: oy + 9200 * k }, thickness: 250 * k, color: ink });
  }
  dimension(page, font, { x: ox - 12 * MM, y: oy }, { x: ox - 12 * MM, y: oy + 9000 * k }, '9000', 'v');
  page.drawText('A-A′ 단면도  축척 1:100', { x: ox, y: h - 40 * MM, size: 20, font, color: ink });
}

function windowDetail(page, font, w, h) {
  const ink = rgb(0, 0, 0);
  const ox = 80 * MM;
  const oy = 110 * MM;
  const k = MM / 20; // 1:20
  page.drawRectangle({ x: ox, y: oy, width: 1500 * k, height: 1200 * k, borderWidth: 1.5, borderColor: ink });
  page.drawLine({ start: { x: ox + 750 * k, y: oy }, end: { x: ox + 750 * k, y: oy + 1200 * k }, thickness: 1, color: ink });
  page.drawLine({ start: { x: ox, y: oy }, end: { x: ox + 1500 * k, y: oy + 1200 * k }, thickness: 0.4, color: ink });
  dimension(page, font, { x: ox, y: oy - 12 * MM }, { x: ox + 1500 * k, y: oy - 12 * MM }, '1500', 'h');
  page.drawText('W1 창호 상세  축척 1:20', { x: ox, y: h - 40 * MM, size: 20, font, color: ink });
}

// --- PNG -------------------------------------------------------------------------------------------

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

/** A greyscale PNG of the plan at 1 px = 25 mm with a margin. */
export function makePng() {
  const unit = 25;
  const margin = 60;
  const width = PLAN.width / unit + 2 * margin;
  const height = PLAN.depth / unit + 2 * margin;
  const pixels = new Uint8Array(width * height).fill(255);
  const dot = (x, y, r) => {
    for (let dy = -r; dy <= r; dy++) for (let dx = -r; dx <= r; dx++) {
      const px = Math.round(x + dx);
      const py = Math.round(y + dy);
      if (px >= 0 && py >= 0 && px < width && py < height) pixels[py * width + px] = 20;
    }
  };
  const toPx = ([x, y]) => [margin + x / unit, height - margin - y / unit];
  const line = (a, b, r) => {
    const [x0, y0] = toPx(a);
    const [x1, y1] = toPx(b);
    const steps = Math.ceil(Math.hypot(x1 - x0, y1 - y0));
    for (let i = 0; i <= steps; i++) dot(x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps, r);
  };
  for (const [a, b] of PLAN.walls) line(a, b, 3);
  for (const c of PLAN.columns) dot(...toPx(c), 9);
  for (const d of PLAN.doors) {
    for (let t = 0; t <= 90; t += 1) {
      const a = (t * Math.PI) / 180;
      dot(...toPx([d.at[0] + d.radius * Math.cos(a), d.at[1] + d.radius * Math.sin(a)]), 0);
    }
  }
  const raw = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width + 1)] = 0;
    Buffer.from(pixels.subarray(y * width, (y + 1) * width)).copy(raw, y * (width + 1) + 1);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 0; // greyscale
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// --- DXF -------------------------------------------------------------------------------------------

const pair = (code, value) => `${String(code).padStart(3, ' ')}\r\n${value}\r\n`;

// Drawing units of the DXF plan: decimetres. The canvas draws a DXF in its own units with lines a
// quarter unit wide, so a plan a few hundred units across shows its walls crisply at the fit zoom.
const DXF_UNIT_MM = 100;

function dxfEntities(offsetX = 0, offsetY = 0) {
  let out = '';
  const u = (mm) => (mm / DXF_UNIT_MM).toFixed(3);
  const xy = (x, y, c = 10) => pair(c, u(x + offsetX)) + pair(c + 10, u(y + offsetY));
  for (const [a, b] of PLAN.walls) out += pair(0, 'LINE') + pair(8, 'WALL') + xy(...a) + xy(b[0], b[1], 11);
  for (const [x, y] of PLAN.columns) out += pair(0, 'CIRCLE') + pair(8, 'COLUMN') + xy(x, y) + pair(40, u(250));
  for (const d of PLAN.doors) {
    out += pair(0, 'ARC') + pair(8, 'DOOR') + xy(...d.at) + pair(40, u(d.radius)) + pair(50, '0.0') + pair(51, '90.0');
  }
  // Room outlines as closed light-weight polylines, one open old-style polyline for a railing.
  const rooms = [[0, 0, 12000, 9000], [0, 9000, 12000, 20000], [12000, 0, 24000, 12000], [24000, 0, 36000, 12000]];
  for (const [x0, y0, x1, y1] of rooms) {
    out += pair(0, 'LWPOLYLINE') + pair(8, 'ROOM') + pair(90, 4) + pair(70, 1);
    for (const [x, y] of [[x0 + 300, y0 + 300], [x1 - 300, y0 + 300], [x1 - 300, y1 - 300], [x0 + 300, y1 - 300]]) out += xy(x, y);
  }
  out += pair(0, 'POLYLINE') + pair(8, 'RAIL') + pair(66, 1) + xy(0, 0) + pair(70, 0);
  for (const [x, y] of [[24500, 19500], [30000, 19000], [35500, 19500]]) out += pair(0, 'VERTEX') + pair(8, 'RAIL') + xy(x, y);
  out += pair(0, 'SEQEND');
  for (const room of PLAN.rooms) out += pair(0, 'TEXT') + pair(8, 'TEXT') + xy(...room.at) + pair(40, u(400)) + pair(1, room.name);
  return out;
}

function dxfDocument(body, extents) {
  const header =
    pair(0, 'SECTION') + pair(2, 'HEADER') + pair(9, '$ACADVER') + pair(1, 'AC1009') +
    pair(9, '$EXTMIN') + pair(10, extents[0]) + pair(20, extents[1]) + pair(30, '0.0') +
    pair(9, '$EXTMAX') + pair(10, extents[2]) + pair(20, extents[3]) + pair(30, '0.0') + pair(0, 'ENDSEC');
  return header + pair(0, 'SECTION') + pair(2, 'ENTITIES') + body + pair(0, 'ENDSEC') + pair(0, 'EOF');
}

export function makeDxf() {
  return dxfDocument(dxfEntities(), ['-20.0', '-20.0', '380.0', '220.0']);
}

/** A DXF of at least `targetBytes`, the plan repeated on a grid (benchmarks). */
export function makeLargeDxf(targetBytes) {
  const one = dxfEntities();
  const copies = Math.ceil(targetBytes / one.length);
  const columns = Math.ceil(Math.sqrt(copies));
  const parts = [];
  for (let i = 0; i < copies; i++) parts.push(dxfEntities((i % columns) * 40000, Math.floor(i / columns) * 24000));
  const extent = (mm) => String(mm / DXF_UNIT_MM);
  return dxfDocument(parts.join(''), ['-20.0', '-20.0', extent(columns * 40000), extent(Math.ceil(copies / columns) * 24000)]);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const out = process.argv[2] ?? new URL('.', import.meta.url).pathname;
  mkdirSync(out, { recursive: true });
  writeFileSync(`${out}/architectural-plan.pdf`, await makePdf());
  writeFileSync(`${out}/floor-plan.png`, makePng());
  writeFileSync(`${out}/floor-plan.dxf`, makeDxf());
  console.log(`samples written to ${out}`);
}
