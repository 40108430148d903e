// The system's headless Chromium through the client's Playwright, for the browser benchmarks.
import { importClientModule } from '../editor/clientModules.mjs';

/** `args`: further switches for this run (a marker to find its processes by, for example). */
export async function launchChromium({ args = [] } = {}) {
  const playwright = await importClientModule('@playwright/test');
  const chromium = playwright.chromium ?? playwright.default.chromium;
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', ...args],
  });
}
