// The measurement benchmarks in WebAssembly, through the engine's Node loader: the automatic fill
// of the scene in fill_scene.hpp (keep the two in step), printed beside the native figure of
// bench_area_fill and their ratio, and the take-off of 5,000 measurements through the client's measure
// module, beside the JSON form it replaced and the native bench_takeoff. Goals (read, not asserted):
// fill ≤ 150 ms and within 2× of native; take-off ≤ 20 ms.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { importClientSource } from './editor/clientSource.mjs';

const top = fileURLToPath(new URL('..', import.meta.url));
const engineDir = `${top}build/wasm/engine-js/`;
const factory = createRequire(import.meta.url)(`${engineDir}engine.node.cjs`);
const raw = await factory({ wasmBinary: readFileSync(`${engineDir}engine.node.wasm`) });

const SIZE = 8000;
const SEED = { x: 1200, y: 1200 };
const WALLS = [
  [1000, 1000, 3001, 1000], [1000, 2991, 3001, 2991], [1000, 1000, 1000, 2991], [3001, 1000, 3001, 2991],
  [1500, 1000, 1500, 2500], [2500, 1500, 2500, 2991], [1000, 2000, 1300, 2000],
];

// Wall and CPU milliseconds of each run after two warm-up runs.
function measure(runs, work) {
  for (let i = 0; i < 2; i += 1) work();
  const wall = [];
  const cpu = [];
  for (let i = 0; i < runs; i += 1) {
    const cpuStart = process.cpuUsage();
    const start = performance.now();
    work();
    wall.push(performance.now() - start);
    const used = process.cpuUsage(cpuStart);
    cpu.push((used.user + used.system) / 1000);
  }
  const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return { wall: median(wall), cpu: median(cpu) };
}

function nativeFill() {
  const output = execFileSync(
    `${top}build/bench/bench_area_fill`,
    ['--benchmark_format=json', '--benchmark_min_time=0.2'],
    { encoding: 'utf8' },
  );
  const [result] = JSON.parse(output).benchmarks;
  return { wall: result.real_time, cpu: result.cpu_time };
}

function fillBenchmark() {
  const snapshot = new raw.MeasureFillSnapshot(SIZE, SIZE);
  try {
    const pixels = snapshot.pixels();
    pixels.fill(255);
    for (const [x0, y0, x1, y1] of WALLS) {
      for (let y = y0; y <= y1; y += 1) {
        for (let x = x0; x <= x1; x += 1) pixels.fill(0, (y * SIZE + x) * 4, (y * SIZE + x) * 4 + 3);
      }
    }
    let filled = 0;
    const wasm = measure(10, () => {
      const result = JSON.parse(snapshot.fill(SEED.x, SEED.y, 1, 128)).ok;
      if (result.status !== 'filled') throw new Error(`benchmark room did not fill: ${result.status}`);
      filled = result.filledPixels;
    });
    const native = nativeFill();
    const f = (ms) => `${ms.toFixed(1)} ms`;
    console.log(`automatic fill, ${(filled / 1e6).toFixed(2)} MP region on a 64 MP page (goal ≤ 150 ms, ≤ 2× native)`);
    console.log(`  WebAssembly  wall ${f(wasm.wall)}  cpu ${f(wasm.cpu)}`);
    console.log(`  native       wall ${f(native.wall)}  cpu ${f(native.cpu)}`);
    console.log(`  ratio        wall ${(wasm.wall / native.wall).toFixed(2)}×  cpu ${(wasm.cpu / native.cpu).toFixed(2)}×`);
  } finally {
    snapshot.delete();
  }
}

// The same mix as takeoff_bench.cpp: areas, lengths and counts over 12 subjects and 4 pages.
function takeoffAnnotations(n) {
  const subjects = ['슬래브', '벽체', '기둥', '보', '계단', '방수', '미장', '타일', '도장', '창호', '문', '기타'];
  const list = [];
  for (let i = 0; i < n; i += 1) {
    const x = i % 100;
    const base = {
      id: `ann_${i}`, source: 'user', status: 'active', pageIndex: i % 4, subject: subjects[i % 12],
      label: `측정 ${i}${i % 50 === 0 ? ', "특기"' : ''}`, style: { strokeColor: '#2563EB' },
      unitPrice: i % 3 === 0 ? 12_500 + i : undefined,
    };
    if (i % 3 === 0) {
      const points = [{ x, y: 0 }, { x: x + 500, y: 0 }, { x: x + 500, y: 300 }, { x, y: 300 }];
      const payload = i % 5 !== 0
        ? { measurement: { type: 'area', valueInSqm: 15 + (i % 7), perimeterInMm: 16_000, thicknessInM: 0.24, volumeInM3: 3.6 } }
        : undefined;
      list.push({ ...base, type: 'measurement', geometry: { type: 'polygon', points }, payload });
    } else if (i % 3 === 1) {
      list.push({
        ...base, type: 'dimension', geometry: { type: 'line', points: [{ x, y: 0 }, { x: x + 800, y: 40 }] },
        payload: { measurement: { type: 'length', valueInMm: 2_400 + i } },
      });
    } else {
      list.push({
        ...base, subject: '기둥', type: 'measurement', geometry: { type: 'point', points: [{ x, y: x }] },
        payload: { measurement: { type: 'count', count: 1 } },
      });
    }
  }
  return list;
}

function nativeTakeoff() {
  const output = execFileSync(
    `${top}build/bench/bench_takeoff`,
    ['--benchmark_format=json', '--benchmark_min_time=0.2'],
    { encoding: 'utf8' },
  );
  const [result] = JSON.parse(output).benchmarks;
  return { wall: result.real_time, cpu: result.cpu_time };
}

async function takeoffBenchmark() {
  const { wrapMeasure } = await importClientSource('core/engine/measure.ts');
  const measureEngine = wrapMeasure(raw);
  const annotations = takeoffAnnotations(5_000);
  const calibrations = Object.fromEntries(
    [0, 1, 2, 3].map((page) => [`f0:${page}`, { pdfPointsPerMm: 0.1 * (page + 1), method: 'manual' }]),
  );
  // As the take-off view does it: derive the table, summarise all rows, write the grouped CSV.
  let bytes = 0;
  const takeoff = (list) => {
    const table = measureEngine.takeoff(list, calibrations, 'sqm');
    try {
      table.summary();
      bytes = table.csv(table.rows, { grouped: true }).length;
    } finally {
      table.dispose();
    }
  };
  // Annotation objects the engine has not seen: each run takes fresh copies (made outside the timing).
  const copies = Array.from({ length: 17 }, () => structuredClone(annotations));
  const cold = measure(15, () => takeoff(copies.pop()));
  // After an edit: one record replaced among 5,000 the engine keeps.
  let edits = 0;
  const edited = measure(15, () => {
    edits += 1;
    annotations[edits % annotations.length] = { ...annotations[edits % annotations.length], label: `수정 ${edits}` };
    takeoff(annotations);
  });
  // The same with annotations and rows crossing as JSON text, the form the records replaced.
  const utf8 = new TextEncoder();
  const json = measure(15, () => {
    const table = new raw.MeasureTakeoffTable();
    try {
      const rows = JSON.parse(table.deriveJson(utf8.encode(JSON.stringify(annotations)), JSON.stringify(calibrations), 'sqm')).ok;
      const positions = Int32Array.from(rows, (row) => row.index - 1);
      JSON.parse(table.summary(positions));
      table.csv(positions, true);
      new TextDecoder('utf-8', { ignoreBOM: true }).decode(table.csvText());
    } finally {
      table.delete();
    }
  });
  const native = nativeTakeoff();
  const f = (time) => `wall ${time.wall.toFixed(1)} ms  cpu ${time.cpu.toFixed(1)} ms`;
  console.log(`take-off of 5,000 measurements in WebAssembly: rows, groups, totals, legend and CSV (${bytes} characters; goal ≤ 20 ms)`);
  console.log(`  typed-array records, first take-off  ${f(cold)}`);
  console.log(`  typed-array records, after one edit  ${f(edited)}`);
  console.log(`  JSON both ways (replaced)            ${f(json)}`);
  console.log(`  native                               ${f(native)}`);
}

fillBenchmark();
await takeoffBenchmark();
