// No control of the shell's top bar or of the editor's docked chrome is covered by anything else:
// at each control's centre the topmost element is the control itself (or a child of it), with a
// sheet open in the editor and the take-off table docked, at a laptop and a desktop window size.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { FIRST_LOAD, openNewProject, uploadSample } from './projectSetup';

const SIZES = [
  { width: 1280, height: 720 },
  { width: 1920, height: 1080 },
] as const;

const CONTROL = ':is(button, select, input, a[href], [role="tab"])';
const CHROME = [
  `.vd-shell-topbar ${CONTROL}`,
  `.vd-editor .vd-topbar ${CONTROL}`,
  `.vd-editor .vd-rail ${CONTROL}`,
  `.vd-editor .vd-docbar ${CONTROL}`,
  `.vd-editor .vd-zoombar ${CONTROL}`,
  `.vd-editor .vd-takeoff-head ${CONTROL}`,
  '.vd-editor .vd-status > *',
  '.vd-diag-launcher',
];

/** Every visible control under the chrome's bars whose centre shows something else on top. */
async function coveredControls(page: Page): Promise<string[]> {
  return page.evaluate((bars) => {
    const covered: string[] = [];
    for (const bar of bars) {
      for (const control of document.querySelectorAll<HTMLElement>(bar)) {
        const box = control.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) continue;
        const x = box.left + box.width / 2;
        const y = box.top + box.height / 2;
        // A control scrolled out of its own scrolling list (the tool rail on a short window) is
        // out of sight, not covered.
        const scroller = control.parentElement?.closest<HTMLElement>('.vd-rail, .vd-takeoff-scroll');
        if (scroller) {
          const view = scroller.getBoundingClientRect();
          if (y < view.top || y > view.bottom) continue;
        }
        const top = document.elementFromPoint(x, y);
        if (top && (top === control || control.contains(top))) continue;
        const name = control.getAttribute('aria-label') ?? control.textContent?.trim() ?? control.tagName;
        const by = top ? `${top.tagName.toLowerCase()}.${[...top.classList].join('.')}` : 'outside the window';
        covered.push(`${bar} "${name}" at ${Math.round(x)},${Math.round(y)} under ${by}`);
      }
    }
    return covered;
  }, CHROME);
}

test('the shell bar and the docked editor chrome stay uncovered at 1280×720 and 1920×1080', async ({ page, server }) => {
  await page.setViewportSize(SIZES[0]);
  await openNewProject(page, server.url, `layout${Date.now()}@example.com`, '배치 점검 현장');
  await uploadSample(page);
  await page.locator('.vd-sheet-open').first().click();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await page.getByRole('button', { name: '마크업 목록', exact: true }).click();
  await expect(page.getByRole('region', { name: '마크업 목록' })).toBeVisible();

  for (const size of SIZES) {
    await page.setViewportSize(size);
    // The shell's own controls are reachable while a sheet is open.
    await expect(page.locator('.vd-shell-topbar').getByRole('button', { name: '도움말·의견' })).toBeVisible();
    await expect(page.locator('.vd-editor .vd-topbar').getByRole('button', { name: '← 도면 목록' })).toBeVisible();
    expect(await coveredControls(page), `${size.width}×${size.height}`).toEqual([]);
  }

  // The theme switch in the shell bar still answers a click with the editor open.
  await page.locator('.vd-shell-topbar').getByRole('button', { name: '테마 전환' }).click();
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
});
