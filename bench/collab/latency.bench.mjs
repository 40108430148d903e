// Live markup latency: from a stroke finishing in browser A (the pointer released) to the markup
// appearing in browser B's view, over 100 rectangles, both members on one sheet of one server.
// Includes the 150 ms delta debounce; autosave and its signal run as they would. Goal: p99 < 300 ms.
import { readFileSync } from 'node:fs';
import { PASSWORD, signUpInPage } from '../common/accounts.mjs';
import { launchChromium } from '../common/browser.mjs';
import { startServer } from '../common/server.mjs';
import { importClientModule, repoRoot } from '../editor/clientModules.mjs';

const STROKES = 100;
const SAMPLE = readFileSync(`${repoRoot}assets/samples/architectural-plan.pdf`);

const server = await startServer({ client: true });
const { url } = server;

const { createClient } = await importClientModule('@supabase/supabase-js');
const ws = (await importClientModule('ws')).default;
const browser = await launchChromium();

const signUp = (page, email, name) => signUpInPage(page, url, email, name);

async function signedIn(email) {
  const config = await (await fetch(`${url}/client-config.json`)).json();
  const client = createClient(url, config.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: ws },
  });
  const { data, error } = await client.auth.signInWithPassword({ email, password: PASSWORD });
  if (error) throw error;
  return { client, id: data.user.id };
}

async function openProject(page, project) {
  await page.reload();
  await page.getByRole('button', { name: new RegExp(project) }).click();
}

async function openSheet(page) {
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await page.getByTestId('drawing-canvas').and(page.locator('[data-rendered-page="0"]')).waitFor({ timeout: 60_000 });
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

try {
  const contexts = [await browser.newContext({ viewport: { width: 1280, height: 800 } }), await browser.newContext({ viewport: { width: 1280, height: 800 } })];
  const [a, b] = [await contexts[0].newPage(), await contexts[1].newPage()];
  const tag = Date.now().toString(36);
  await signUp(a, `owner-${tag}@example.com`, '김소장');
  await signUp(b, `editor-${tag}@example.com`, '이기사');
  const owner = await signedIn(`owner-${tag}@example.com`);
  const editor = await signedIn(`editor-${tag}@example.com`);
  const project = `벤치 현장 ${tag}`;
  const created = await owner.client.from('projects').insert({ name: project }).select('id').single();
  if (created.error) throw created.error;
  await owner.client.from('project_members').insert({ project_id: created.data.id, user_id: editor.id, role: 'editor', status: 'active' });

  await openProject(a, project);
  await a.getByRole('button', { name: '도면 업로드' }).click();
  const dialog = a.getByRole('dialog', { name: '도면 업로드' });
  await dialog.getByLabel('파일 선택').setInputFiles({ name: 'A-101.pdf', mimeType: 'application/pdf', buffer: SAMPLE });
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  await dialog.waitFor({ state: 'hidden' });
  await a.getByRole('list', { name: '도면 세트' }).getByRole('listitem').first().waitFor();
  await openSheet(a);
  await openProject(b, project);
  await openSheet(b);
  for (const page of [a, b]) await page.getByText('협업 중 · 2명 접속').waitFor({ timeout: 20_000 });

  // A notes when each stroke ends; B notes when each markup first shows.
  await a.evaluate(() => {
    window.__ups = [];
    window.addEventListener('pointerup', () => window.__ups.push(Date.now()), true);
  });
  await b.evaluate(() => {
    window.__seen = {};
    setInterval(() => {
      for (const m of window.veridraftEditor?.shown?.() ?? []) window.__seen[m.id] ??= Date.now();
    }, 2);
  });
  const box = await a.getByTestId('drawing-canvas').boundingBox();
  await a.keyboard.press('r');
  const latencies = [];
  for (let i = 0; i < STROKES; i += 1) {
    const x = box.x + 80 + (i % 10) * 100;
    const y = box.y + 80 + Math.floor(i / 10) * 60;
    const before = new Set(await a.evaluate(() => window.veridraftEditor.annotations().map((m) => m.id)));
    await a.mouse.move(x, y);
    await a.mouse.down();
    await a.mouse.move(x + 60, y + 40, { steps: 3 });
    await a.mouse.up();
    const id = await a.waitForFunction((known) => window.veridraftEditor.annotations().map((m) => m.id).find((m) => !known.includes(m)), [...before]).then((h) => h.jsonValue());
    const upAt = await a.evaluate(() => window.__ups[window.__ups.length - 1]);
    const seenAt = await b.waitForFunction((wanted) => window.__seen[wanted], id, { timeout: 10_000 }).then((h) => h.jsonValue());
    latencies.push(seenAt - upAt);
  }
  latencies.sort((p, q) => p - q);
  console.log(`live markup latency, stroke in A → shown in B, ${STROKES} strokes (headless Chromium, one server)`);
  console.log(`  p50 ${percentile(latencies, 50)} ms, p99 ${percentile(latencies, 99)} ms, max ${latencies[latencies.length - 1]} ms  (goal p99 < 300 ms)`);
} finally {
  await browser.close();
  server.stop();
}
