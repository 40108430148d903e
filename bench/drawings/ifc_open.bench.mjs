// Opening a generated IFC model of 20,000 elements as a project sheet in the 3D viewer, in headless
// Chromium against a real server: the time from opening the sheet to the model's first frame, the
// peak memory of the browser's processes and the page's JavaScript heap, and the frame times while
// orbiting (p50 and p95 of the interval up to each frame that drew, and of the scene's own draw
// time). Headless Chromium has no GPU: its WebGL rasterises on the CPU (SwiftShader), so the frame
// interval here is mostly that software rasteriser's fill time, far above what a graphics card takes.
import { readdirSync, readFileSync } from 'node:fs';
import { PASSWORD, signUpInPage } from '../common/accounts.mjs';
import { launchChromium } from '../common/browser.mjs';
import { startServer } from '../common/server.mjs';
import { importClientModule } from '../editor/clientModules.mjs';
import { ifcModel } from '../../assets/samples/make_ifc_model.mjs';

const ORBIT_STEPS = 60;
// 10 storeys of 35 × 57 columns, a slab and four walls: 20,000 elements.
const { step, elements } = ifcModel({ name: 'bench-tower', storeys: 10, columns: 35, rows: 57, bay: 4 });
const model = Buffer.from(step);

/** Peak resident memory (kB) of a process and all its descendants, from /proc. */
function peakMemoryKb(rootPid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    const stat = /^\d+$/.test(entry) ? readText(`/proc/${entry}/stat`) : '';
    if (!stat) continue;
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  let total = 0;
  const queue = [rootPid];
  while (queue.length > 0) {
    const pid = queue.pop();
    const hwm = /VmHWM:\s+(\d+)/.exec(readText(`/proc/${pid}/status`));
    if (hwm) total += Number(hwm[1]);
    queue.push(...(children.get(pid) ?? []));
  }
  return total;
}

function readText(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    // The process ended while the table was read.
    return '';
  }
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

const server = await startServer({ client: true });
const browser = await launchChromium({ args: ['--vd-bench-ifc-open'] });
try {
  const { createClient } = await importClientModule('@supabase/supabase-js');
  const ws = (await importClientModule('ws')).default;
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const tag = Date.now().toString(36);
  const email = `ifc-${tag}@example.com`;
  await signUpInPage(page, server.url, email, '김소장');
  const config = await (await fetch(`${server.url}/client-config.json`)).json();
  const client = createClient(server.url, config.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: ws },
  });
  await client.auth.signInWithPassword({ email, password: PASSWORD });
  await client.from('projects').insert({ name: `모델 ${tag}` });
  await page.reload();
  await page.getByRole('button', { name: new RegExp(`모델 ${tag}`) }).click();
  await page.getByRole('button', { name: '도면 업로드' }).click();
  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await dialog.getByLabel('파일 선택').setInputFiles({ name: 'bench-tower.ifc', mimeType: 'application/octet-stream', buffer: model });
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  await dialog.waitFor({ state: 'hidden', timeout: 300_000 });

  // The times are taken in the page: the first frame is the first draw after the model is shown.
  await page.evaluate(() => {
    window.__ifcOpen = { frames: [] };
    const watch = new MutationObserver(() => {
      const stage = document.querySelector('[data-testid="model-view"]');
      const viewer = document.querySelector('.vd-ifc-viewer');
      if (viewer?.dataset.state === 'ready' && stage?.dataset.frames && !window.__ifcOpen.firstFrame) window.__ifcOpen.firstFrame = performance.now();
    });
    watch.observe(document.body, { subtree: true, attributes: true, childList: true });
  });
  const started = await page.evaluate(() => performance.now());
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await page.locator('.vd-ifc-viewer[data-state="ready"]').waitFor({ timeout: 300_000 });
  await page.waitForFunction(() => window.__ifcOpen.firstFrame !== undefined, null, { timeout: 60_000 });
  const firstFrame = (await page.evaluate(() => window.__ifcOpen.firstFrame)) - started;
  const shown = Number(await page.getByTestId('model-view').getAttribute('data-elements'));

  // Orbit: a slow drag across the stage, every frame's interval and draw time logged in the page.
  const stage = await page.getByTestId('model-view').boundingBox();
  await page.evaluate(() => {
    const log = [];
    window.__ifcOrbit = log;
    const tick = (t) => {
      const stage = document.querySelector('[data-testid="model-view"]');
      log.push({ t, drawMs: Number(stage?.dataset.frameMs ?? 0), frames: Number(stage?.dataset.frames ?? 0) });
      if (!window.__ifcOrbitDone) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const cx = stage.x + stage.width / 2;
  const cy = stage.y + stage.height / 2;
  await page.mouse.move(cx - 200, cy);
  await page.mouse.down();
  for (let i = 0; i < ORBIT_STEPS; i++) {
    await page.mouse.move(cx - 200 + (400 * (i + 1)) / ORBIT_STEPS, cy + 40 * Math.sin(i / 8));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  }
  await page.mouse.up();
  const orbit = await page.evaluate(() => {
    window.__ifcOrbitDone = true;
    return window.__ifcOrbit;
  });
  // The frames that drew the scene: the interval up to each is what the user waits for a new view.
  const intervals = orbit.slice(1).flatMap((f, i) => (f.frames > orbit[i].frames ? [f.t - orbit[i].t] : []));
  const draws = orbit.map((f) => f.drawMs).filter((ms) => ms > 0);
  const heap = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  // The browser process is the one started with the marker switch (its children carry --type=).
  const browserPid = Number(
    readdirSync('/proc').find((pid) => {
      const cmdline = /^\d+$/.test(pid) ? readText(`/proc/${pid}/cmdline`) : '';
      return cmdline.includes('--vd-bench-ifc-open') && !cmdline.includes('--type=');
    }),
  );

  console.log(`IFC model of ${elements} elements (${(model.length / 1024 / 1024).toFixed(1)} MB), ${shown} shown with geometry`);
  console.log(`  open to first frame: ${(firstFrame / 1000).toFixed(2)} s`);
  console.log(`  peak memory of the browser's processes: ${browserPid ? (peakMemoryKb(browserPid) / 1024).toFixed(0) : '?'} MB; page JS heap ${(heap / 1024 / 1024).toFixed(0)} MB`);
  console.log(`  orbit frame time (frames that drew): p50 ${percentile(intervals, 50).toFixed(1)} ms, p95 ${percentile(intervals, 95).toFixed(1)} ms (${intervals.length} frames)`);
  console.log(`  orbit draw time: p50 ${percentile(draws, 50).toFixed(1)} ms, p95 ${percentile(draws, 95).toFixed(1)} ms  (goal ≤ 16 ms)`);
} finally {
  await browser.close();
  server.stop();
}
