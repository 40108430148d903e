// The program's web view (Qt WebEngine 6.4, Chromium 102) predates Element.checkVisibility(), which
// Playwright's locators call in the isolated world they run in. This adds a stand-in there, in every
// document of the page, before Playwright asks for it. The page's own world is left as it is.
import type { Page } from '@playwright/test';

// No box of its own (display: none here or above, or display: contents itself) means not visible,
// as the standard method answers without options.
const CHECK_VISIBILITY = `if (!Element.prototype.checkVisibility) {
  Element.prototype.checkVisibility = function () {
    if (!this.isConnected) return false;
    for (let e = this; e; e = e.assignedSlot || e.parentElement || (e.parentNode && e.parentNode.host) || null) {
      const display = getComputedStyle(e).display;
      if (display === 'none' || (e === this && display === 'contents')) return false;
    }
    return true;
  };
}`;

// Playwright's own world; its name carries this prefix.
const PLAYWRIGHT_WORLD = '__playwright_utility_world_';

interface ExecutionContext {
  id: number;
  name: string;
}

export async function supportPlaywrightInOlderWebView(page: Page): Promise<void> {
  const session = await page.context().newCDPSession(page);
  const worlds = new Set<string>();
  let found!: () => void;
  const worldSeen = new Promise<void>((resolve) => (found = resolve));
  session.on('Runtime.executionContextCreated', ({ context }: { context: ExecutionContext }) => {
    if (!context.name.startsWith(PLAYWRIGHT_WORLD)) return;
    // Every later document of this world, and the one that exists now.
    if (!worlds.has(context.name)) {
      worlds.add(context.name);
      void session.send('Page.addScriptToEvaluateOnNewDocument', { source: CHECK_VISIBILITY, worldName: context.name });
    }
    void session
      .send('Runtime.evaluate', { contextId: context.id, expression: CHECK_VISIBILITY })
      .catch(() => undefined)
      .then(found);
  });
  // Reports the contexts that already exist, Playwright's world among them.
  await session.send('Runtime.enable');
  await Promise.race([
    worldSeen,
    new Promise((_resolve, reject) => setTimeout(() => reject(new Error('Playwright’s world never appeared in the page')), 10_000)),
  ]);
}
