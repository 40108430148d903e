// Time to first paint of the dashboard for one user with 200 projects and 5,000 sheets, in headless
// Chromium: from navigation to the frame in which every project card is in the page. Cold rounds
// use a fresh browser context (no HTTP cache, no cached project list); the warm figure is a reload
// in the same context, where the device's cached list stands in while the backend answers.
// Goal: ≤ 1000 ms.
import { launchChromium } from '../common/browser.mjs';
import { PROJECTS, seedDashboard, startBenchServer } from './seedDashboard.mjs';

const ROUNDS = 5;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const api = await startBenchServer({ client: true });
const browser = await launchChromium();

/** Navigates (or reloads) and answers the page's own clock at the first frame showing every card. */
async function paintMs(page, navigate) {
  await navigate();
  const painted = await page.waitForFunction(
    (count) => document.querySelectorAll('[data-project-id]').length >= count && performance.now(),
    PROJECTS,
    { polling: 'raf', timeout: 60_000 },
  );
  return painted.jsonValue();
}

try {
  const { owner } = await seedDashboard(api);
  // Sign in once through the form; later contexts start from the stored session.
  const first = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const signIn = await first.newPage();
  await signIn.goto(api.url);
  await signIn.getByLabel('이메일', { exact: true }).fill(owner.email);
  await signIn.getByLabel('비밀번호', { exact: true }).fill(owner.password);
  await signIn.locator('form button[type="submit"]').click();
  await signIn.locator('[data-project-id]').first().waitFor({ timeout: 60_000 });
  const session = await first.storageState();
  await first.close();

  const cold = [];
  let warm = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, storageState: session });
    const page = await context.newPage();
    cold.push(await paintMs(page, () => page.goto(api.url, { waitUntil: 'commit' })));
    if (round === 0) {
      // Let the fresh list reach the device's cache before the warm reloads.
      await page.waitForTimeout(500);
      for (let i = 0; i < ROUNDS; i += 1) warm.push(await paintMs(page, () => page.reload({ waitUntil: 'commit' })));
    }
    await context.close();
  }
  console.log(`dashboard first paint (Chromium, SQLite): ${PROJECTS} projects, 5000 sheets — cold median ${median(cold).toFixed(0)} ms, ` +
    `worst ${Math.max(...cold).toFixed(0)} ms; warm reload median ${median(warm).toFixed(0)} ms (goal ≤ 1000 ms)`);
} finally {
  await browser.close();
  api.stop();
}
