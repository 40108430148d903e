#!/usr/bin/env node
// Makes DXF plans the way design offices draw them: millimetre units ($INSUNITS 4), walls as closed
// polylines with ANSI31 hatches, doors, windows, columns and furniture as blocks (nested, turned,
// mirrored, in arrays), room names as Korean MTEXT, a dimension through its block, a title block
// with attributes, a spline and an ellipse. Everything is written here; nothing is downloaded.
//   node assets/samples/make_dxf_plan.mjs            writes assets/samples/millimetre-plan.dxf
//   import { blockFieldDxf } from '…/make_dxf_plan.mjs'   a large drawing of many inserts (benchmarks)
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** The plan's outer walls in millimetres: the bottom wall is the known length of the tests. */
export const PLAN_WIDTH_MM = 24000;
export const PLAN_DEPTH_MM = 15000;

class DxfText {
  constructor() {
    this.parts = [];
  }
  /** Appends group code / value pairs. */
  add(...pairs) {
    for (let i = 0; i < pairs.length; i += 2) this.parts.push(String(pairs[i]), String(pairs[i + 1]));
    return this;
  }
  toString() {
    return this.parts.join('\r\n') + '\r\n';
  }
}

function header(d, extMin, extMax) {
  d.add(0, 'SECTION', 2, 'HEADER', 9, '$ACADVER', 1, 'AC1015', 9, '$INSUNITS', 70, 4, 9, '$LTSCALE', 40, 1);
  if (extMin) d.add(9, '$EXTMIN', 10, extMin[0], 20, extMin[1], 30, 0, 9, '$EXTMAX', 10, extMax[0], 20, extMax[1], 30, 0);
  d.add(0, 'ENDSEC');
}

function tables(d, layers) {
  d.add(0, 'SECTION', 2, 'TABLES');
  d.add(0, 'TABLE', 2, 'LTYPE', 70, 2);
  d.add(0, 'LTYPE', 2, 'CONTINUOUS', 70, 0, 3, 'Solid line', 72, 65, 73, 0, 40, 0);
  d.add(0, 'LTYPE', 2, 'CENTER', 70, 0, 3, 'Center', 72, 65, 73, 4, 40, 2000, 49, 1250, 49, -250, 49, 250, 49, -250);
  d.add(0, 'ENDTAB');
  d.add(0, 'TABLE', 2, 'LAYER', 70, layers.length);
  for (const [name, color, linetype = 'CONTINUOUS', weight = -3] of layers) {
    d.add(0, 'LAYER', 2, name, 70, 0, 62, color, 6, linetype, 370, weight);
  }
  d.add(0, 'ENDTAB', 0, 'ENDSEC');
}

const line = (d, layer, x1, y1, x2, y2, extra = []) => d.add(0, 'LINE', 8, layer, ...extra, 10, x1, 20, y1, 30, 0, 11, x2, 21, y2, 31, 0);

function lwpolyline(d, layer, points, closed, extra = []) {
  d.add(0, 'LWPOLYLINE', 8, layer, ...extra, 90, points.length, 70, closed ? 1 : 0);
  for (const [x, y] of points) d.add(10, x, 20, y);
}

const rect = (x, y, w, h) => [
  [x, y],
  [x + w, y],
  [x + w, y + h],
  [x, y + h],
];

function hatch(d, layer, loops, pattern) {
  d.add(0, 'HATCH', 8, layer, 10, 0, 20, 0, 30, 0, 210, 0, 220, 0, 230, 1, 2, pattern, 70, pattern === 'SOLID' ? 1 : 0, 71, 0, 91, loops.length);
  loops.forEach((loop, i) => {
    d.add(92, i === 0 ? 3 : 2, 72, 0, 73, 1, 93, loop.length);
    for (const [x, y] of loop) d.add(10, x, 20, y);
    d.add(97, 0);
  });
  d.add(75, 0, 76, 1);
  if (pattern !== 'SOLID') d.add(52, 0, 41, 100, 77, 0, 78, 1, 53, 45, 43, 0, 44, 0, 45, -2.245, 46, 2.245, 79, 0);
  d.add(98, 0);
}

const insert = (d, layer, name, x, y, { sx = 1, sy = 1, rotation = 0, columns = 1, rows = 1, dx = 0, dy = 0, color } = {}) =>
  d.add(
    0,
    'INSERT',
    8,
    layer,
    ...(color === undefined ? [] : [62, color]),
    2,
    name,
    10,
    x,
    20,
    y,
    30,
    0,
    41,
    sx,
    42,
    sy,
    43,
    1,
    50,
    rotation,
    70,
    columns,
    71,
    rows,
    44,
    dx,
    45,
    dy,
  );

const mtext = (d, layer, x, y, height, text, attachment = 5) =>
  d.add(0, 'MTEXT', 8, layer, 10, x, 20, y, 30, 0, 40, height, 41, 0, 71, attachment, 72, 5, 1, text);

const text = (d, layer, x, y, height, value, { align = 0, rotation = 0 } = {}) =>
  d.add(0, 'TEXT', 8, layer, 10, x, 20, y, 30, 0, 40, height, 1, value, 50, rotation, 72, align, 11, x, 21, y, 31, 0);

function beginBlock(d, name, flags = 0) {
  d.add(0, 'BLOCK', 8, '0', 2, name, 70, flags, 10, 0, 20, 0, 30, 0, 3, name);
}
const endBlock = (d) => d.add(0, 'ENDBLK', 8, '0');

function planBlocks(d) {
  // A 900 mm door: leaf and swing (by-block colour, so each insert's colour shows).
  beginBlock(d, 'DOOR');
  line(d, '0', 0, 0, 0, 900);
  d.add(0, 'ARC', 8, '0', 10, 0, 20, 0, 30, 0, 40, 900, 50, 0, 51, 90);
  endBlock(d);
  beginBlock(d, 'WINDOW');
  lwpolyline(d, '0', rect(0, -100, 1800, 200), true);
  line(d, '0', 0, 0, 1800, 0);
  endBlock(d);
  // A 600 mm column, filled.
  beginBlock(d, 'COLUMN');
  lwpolyline(d, '0', rect(-300, -300, 600, 600), true);
  d.add(0, 'SOLID', 8, '0', 10, -300, 20, -300, 11, 300, 21, -300, 12, -300, 22, 300, 13, 300, 23, 300);
  endBlock(d);
  beginBlock(d, 'CHAIR');
  lwpolyline(d, '0', rect(-225, -225, 450, 450), true);
  endBlock(d);
  // A table with four chairs: a nested block, the chairs turned to face it.
  beginBlock(d, 'TABLE4');
  lwpolyline(d, '0', rect(-800, -450, 1600, 900), true);
  insert(d, '0', 'CHAIR', -400, -700);
  insert(d, '0', 'CHAIR', 400, -700);
  insert(d, '0', 'CHAIR', -400, 700, { rotation: 180 });
  insert(d, '0', 'CHAIR', 400, 700, { rotation: 180 });
  endBlock(d);
  // The title block: a frame and attribute definitions filled in by its insert.
  beginBlock(d, 'TITLE', 2);
  lwpolyline(d, '0', rect(0, 0, 9000, 2000), true);
  line(d, '0', 0, 1000, 9000, 1000);
  d.add(0, 'ATTDEF', 8, '0', 10, 200, 20, 1300, 40, 400, 1, '', 3, '도면명', 2, 'TITLE', 70, 0);
  d.add(0, 'ATTDEF', 8, '0', 10, 200, 20, 300, 40, 400, 1, '', 3, '축척', 2, 'SCALE', 70, 0);
  endBlock(d);
  // The dimension's own picture, as CAD programs write it: lines, ticks and the measured text.
  beginBlock(d, '*D1', 1);
  line(d, '0', 0, -1500, PLAN_WIDTH_MM, -1500);
  line(d, '0', 0, -200, 0, -1700);
  line(d, '0', PLAN_WIDTH_MM, -200, PLAN_WIDTH_MM, -1700);
  d.add(0, 'SOLID', 8, '0', 10, 0, 20, -1500, 11, 300, 21, -1450, 12, 300, 22, -1550, 13, 300, 23, -1550);
  text(d, '0', PLAN_WIDTH_MM / 2, -1350, 350, String(PLAN_WIDTH_MM), { align: 1 });
  endBlock(d);
}

/** A 24 m × 15 m two-room plan in millimetres with blocks, hatches, text and a dimension. */
export function millimetrePlanDxf() {
  const d = new DxfText();
  header(d);
  tables(d, [
    ['0', 7],
    ['A-WALL', 7, 'CONTINUOUS', 50],
    ['A-HATCH', 8],
    ['A-DOOR', 1],
    ['A-WIND', 4],
    ['S-COLS', 7],
    ['A-FURN', 30],
    ['A-TEXT', 7],
    ['A-DIMS', 3],
    ['A-GRID', 1, 'CENTER'],
    ['A-NOTE-OFF', -7],
  ]);
  d.add(0, 'SECTION', 2, 'BLOCKS');
  planBlocks(d);
  d.add(0, 'ENDSEC');
  d.add(0, 'SECTION', 2, 'ENTITIES');
  const W = PLAN_WIDTH_MM;
  const D = PLAN_DEPTH_MM;
  // Walls 200 mm thick as two closed outlines with the wall band hatched between them.
  const outer = rect(0, 0, W, D);
  const inner = rect(200, 200, W - 400, D - 400);
  lwpolyline(d, 'A-WALL', outer, true);
  lwpolyline(d, 'A-WALL', inner, true);
  hatch(d, 'A-HATCH', [outer, inner], 'ANSI31');
  line(d, 'A-WALL', 12000, 200, 12000, D - 200);
  line(d, 'A-GRID', 6000, -3000, 6000, D + 1000);
  line(d, 'A-GRID', 18000, -3000, 18000, D + 1000);
  // Doors: one plain, one turned, one mirrored; windows in a row of three.
  insert(d, 'A-DOOR', 'DOOR', 11900, 3000, { rotation: 0 });
  insert(d, 'A-DOOR', 'DOOR', 4000, 200, { rotation: -90, color: 5 });
  insert(d, 'A-DOOR', 'DOOR', 20000, 200, { sx: -1, rotation: 90 });
  insert(d, 'A-WIND', 'WINDOW', 2000, D - 100, { columns: 3, dx: 3000 });
  insert(d, 'A-WIND', 'WINDOW', 14000, D - 100, { columns: 3, dx: 3000 });
  // Columns on a 6 m grid: a 5 × 3 array.
  insert(d, 'S-COLS', 'COLUMN', 0, 0, { columns: 5, rows: 3, dx: 6000, dy: 7500 });
  insert(d, 'A-FURN', 'TABLE4', 6000, 9000);
  insert(d, 'A-FURN', 'TABLE4', 18000, 6000, { rotation: 90, sx: 1.2, sy: 1.2 });
  // Room names in Korean: a font switch and a paragraph break, as CAD programs write them.
  mtext(d, 'A-TEXT', 6000, 4000, 500, '{\\fGulim|b0|i0|c129;거실}\\P(6.0 × 14.6 m)');
  mtext(d, 'A-TEXT', 18000, 11000, 500, '침실 1');
  mtext(d, 'A-NOTE-OFF', 18000, 3000, 500, '숨은 메모');
  d.add(0, 'DIMENSION', 8, 'A-DIMS', 2, '*D1', 10, W, 20, -1500, 30, 0, 11, W / 2, 21, -1350, 31, 0, 70, 32, 1, '', 13, 0, 23, 0, 14, W, 24, 0);
  // The title block's attributes follow its insert, up to SEQEND.
  d.add(0, 'INSERT', 8, 'A-TEXT', 66, 1, 2, 'TITLE', 10, W - 9000, 20, -5000, 30, 0);
  d.add(0, 'ATTRIB', 8, 'A-TEXT', 10, W - 8800, 20, -3700, 30, 0, 40, 400, 1, '베리드래프트 1층 평면도', 2, 'TITLE', 70, 0);
  d.add(0, 'ATTRIB', 8, 'A-TEXT', 10, W - 8800, 20, -4700, 30, 0, 40, 400, 1, 'S=1:100', 2, 'SCALE', 70, 0);
  d.add(0, 'SEQEND', 8, 'A-TEXT');
  d.add(0, 'SPLINE', 8, 'A-FURN', 70, 8, 71, 3, 72, 8, 73, 4, 74, 0, 40, 0, 40, 0, 40, 0, 40, 0, 40, 1, 40, 1, 40, 1, 40, 1);
  d.add(10, 13000, 20, 1000, 10, 14000, 20, 3000, 10, 16000, 20, 500, 10, 17000, 20, 2500);
  d.add(0, 'ELLIPSE', 8, 'A-FURN', 10, 21000, 20, 12500, 30, 0, 11, 1200, 21, 0, 31, 0, 40, 0.5, 41, 0, 42, 2 * Math.PI);
  d.add(0, 'ENDSEC', 0, 'EOF');
  return d.toString();
}

/**
 * A large drawing of `inserts` placements of `kinds` block kinds on a grid (for benchmarks), each
 * block a little plan of lines, an arc, a polyline and a text; plain lines between them fill the
 * file up to `targetBytes`.
 */
export function blockFieldDxf({ inserts = 50000, kinds = 20, targetBytes = 0 } = {}) {
  const d = new DxfText();
  header(d);
  tables(d, [
    ['0', 7],
    ['BLK', 7],
  ]);
  d.add(0, 'SECTION', 2, 'BLOCKS');
  for (let k = 0; k < kinds; k++) {
    beginBlock(d, `KIND${k}`);
    for (let i = 0; i < 8; i++) line(d, '0', i * 100, 0, i * 100 + 50, 500 + k * 10);
    d.add(0, 'ARC', 8, '0', 10, 400, 20, 400, 30, 0, 40, 300 + k, 50, 0, 51, 90 + k * 4);
    lwpolyline(d, '0', rect(0, 0, 800 + k * 5, 600), true);
    text(d, '0', 50, 650, 80, `K${k} 실`);
    endBlock(d);
  }
  d.add(0, 'ENDSEC', 0, 'SECTION', 2, 'ENTITIES');
  const perRow = Math.ceil(Math.sqrt(inserts));
  for (let i = 0; i < inserts; i++) {
    const x = (i % perRow) * 1200;
    const y = Math.floor(i / perRow) * 1000;
    d.add(0, 'INSERT', 5, (0x1000 + i).toString(16).toUpperCase(), 100, 'AcDbEntity', 8, 'BLK', 100, 'AcDbBlockReference', 2, `KIND${i % kinds}`);
    d.add(10, x.toFixed(4), 20, y.toFixed(4), 30, '0.0000', 41, '1.0000', 42, '1.0000', 43, '1.0000', 50, ((i * 7) % 360).toFixed(4));
  }
  // Characters per line entity as written below, to stop near the target size.
  let bytes = d.parts.reduce((n, part) => n + part.length + 2, 0);
  for (let i = 0; bytes < targetBytes; i++) {
    const before = d.parts.length;
    const x = (i % perRow) * 1200;
    const y = Math.floor(i / perRow) * 1000 + 950;
    line(d, 'BLK', x.toFixed(4), y.toFixed(4), (x + 1100).toFixed(4), y.toFixed(4), [5, (0x200000 + i).toString(16).toUpperCase()]);
    for (let p = before; p < d.parts.length; p++) bytes += d.parts[p].length + 2;
  }
  d.add(0, 'ENDSEC', 0, 'EOF');
  return d.toString();
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const out = new URL('./millimetre-plan.dxf', import.meta.url);
  writeFileSync(out, millimetrePlanDxf());
  console.log(`wrote ${fileURLToPath(out)}`);
}
