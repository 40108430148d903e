// The English interface shows no Korean but content: the dashboard, a project's tabs and sheet list,
// the upload dialog and the editor with a markup and the calibration popover. The names a user typed
// (project, member) are content; the panels that speak Korean whatever the language stay closed.
import type { Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { drawRect } from './canvas';
import { expect, test } from './fixtures';
import { FIRST_LOAD, createProject, samplePdf } from './projectSetup';

const CONTENT = new Set(['김소장', '김', '현장 A']);

/** Korean in visible text and in titles, labels and placeholders, less the content above. */
async function koreanShown(page: Page): Promise<string[]> {
  const found = await page.evaluate(() => {
    const hangul = /[\u3130-\u318f\uac00-\ud7a3]/;
    const out: string[] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent?.trim() ?? '';
      if (node.parentElement?.checkVisibility() && hangul.test(text)) out.push(text);
    }
    for (const element of document.querySelectorAll('[title],[aria-label],[placeholder]')) {
      for (const name of ['title', 'aria-label', 'placeholder']) {
        const value = element.getAttribute(name);
        if (value && hangul.test(value)) out.push(value);
      }
    }
    return out;
  });
  return [...new Set(found)].filter((text) => !CONTENT.has(text) && !/^김소장( \(you\))? · Owner$/.test(text));
}

test('the English interface shows Korean only in content', async ({ page, server }) => {
  await page.setViewportSize({ width: 1440, height: 900 });
  const email = 'english@example.com';
  await signUp(page, server.url, email, '김소장');
  const { client } = await backendAs(server.url, email);
  await createProject(client, '현장 A');
  await page.reload();
  await page.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  await expect(page.getByRole('heading', { name: 'My projects' })).toBeVisible();
  expect(await koreanShown(page), 'dashboard').toEqual([]);

  await page.getByRole('button', { name: /현장 A/ }).click();
  await page.getByRole('button', { name: 'Upload drawings' }).click();
  const dialog = page.getByRole('dialog', { name: 'Upload drawings' });
  expect(await koreanShown(page), 'upload dialog').toEqual([]);
  await dialog.getByLabel('Choose files').setInputFiles(samplePdf());
  await dialog.getByRole('button', { name: 'Upload drawings' }).click();
  await expect(dialog).toBeHidden();
  const open = page.locator('.vd-sheet-open').first();
  await expect(open).toBeEnabled(FIRST_LOAD);
  expect(await koreanShown(page), 'sheet list').toEqual([]);
  for (const tab of ['Overview', 'Annotations', 'Issues', 'Members', 'Settings']) {
    await page.getByRole('tab', { name: tab }).click();
    await expect(page.getByRole('tab', { name: tab })).toHaveAttribute('aria-selected', 'true');
    expect(await koreanShown(page), tab).toEqual([]);
  }

  await page.getByRole('tab', { name: 'Chat' }).click();
  await page.getByRole('button', { name: 'Members' }).click();
  await expect(page.getByRole('dialog', { name: 'Members' }).getByRole('listitem')).toHaveText([/김소장 \(You\)\s*Owner/]);
  await page.getByRole('button', { name: 'Archived channels' }).click();
  await expect(page.getByText('No archived channels.')).toBeVisible();
  expect(await koreanShown(page), 'chat').toEqual([]);
  await page.keyboard.press('Escape');

  await page.getByRole('tab', { name: 'Sheets' }).click();
  await open.click();
  const canvas = page.getByTestId('drawing-canvas');
  await expect(canvas).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await drawRect(page, -200, -100, 120, 80);
  await expect(page.getByTestId('status-text')).not.toHaveText('');
  expect(await koreanShown(page), 'editor').toEqual([]);

  await page.getByRole('button', { name: 'Share', exact: true }).click();
  const invite = page.getByRole('dialog', { name: 'Share & invite' });
  await invite.getByLabel('Email to invite').fill('guest@example.com');
  await invite.getByRole('button', { name: 'Send invite' }).click();
  await expect(invite.getByRole('button', { name: 'Copy link', exact: true })).toBeVisible();
  expect(await koreanShown(page), 'invite dialog').toEqual([]);
  await page.keyboard.press('Escape');
  await expect(invite).toBeHidden();

  // A measuring tool on an uncalibrated page asks for the scale.
  const box = (await canvas.boundingBox())!;
  const click = (x: number, y: number) => page.mouse.click(box.x + box.width / 2 + x, box.y + box.height / 2 + y);
  await page.keyboard.press('Escape');
  await page.keyboard.press('l');
  await click(-250, -150);
  await click(-250, -150);
  await click(-50, -150);
  await expect(page.getByRole('spinbutton')).toBeVisible();
  expect(await koreanShown(page), 'calibration').toEqual([]);
});
