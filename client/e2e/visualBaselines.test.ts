// The main views in Korean and English, light and dark, against committed pictures (a small
// tolerance for anti-aliasing), each also scanned by axe-core with no serious or critical finding.
// `make update-screenshots` rewrites the pictures after an intended change of look.
import AxeBuilder from '@axe-core/playwright';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { backendAs, field, PASSWORD } from './accounts';
import { drawRect } from './canvas';
import { expect, test } from './fixtures';
import { FIRST_LOAD, createProject, uploadSample } from './projectSetup';

type Lang = 'ko' | 'en';
type Theme = 'light' | 'dark';
const LOOKS: readonly { lang: Lang; theme: Theme }[] = [
  { lang: 'ko', theme: 'light' },
  { lang: 'ko', theme: 'dark' },
  { lang: 'en', theme: 'light' },
  { lang: 'en', theme: 'dark' },
];

const EMAIL = 'visual@example.com';
const PROJECT = '서초 오피스 신축공사';

const STILL = fileURLToPath(new URL('./screenshotStill.css', import.meta.url));

test.use({ viewport: { width: 1280, height: 720 } });
test.describe.configure({ timeout: 480_000 });

async function setLook(page: Page, { lang, theme }: { lang: Lang; theme: Theme }) {
  await page.getByRole('group', { name: 'KO/EN' }).first().getByRole('button', { name: lang.toUpperCase(), exact: true }).click();
  const html = page.locator('html');
  if (((await html.getAttribute('data-theme')) ?? 'light') !== theme) {
    await page
      .getByRole('button', { name: /^(테마 전환|Toggle theme)$/ })
      .first()
      .click();
  }
  await expect(html).toHaveAttribute('data-theme', theme);
  await expect(html).toHaveAttribute('lang', lang);
}

/**
 * Compares the page with its picture and scans it, in every look, leaving it in Korean and light.
 * `leave` undoes what `ready` opened (a dialog hides the language and theme switches).
 */
async function checkView(page: Page, view: string, ready: (lang: Lang) => Promise<void>, leave?: () => Promise<void>) {
  for (const look of LOOKS) {
    await setLook(page, look);
    await ready(look.lang);
    await page.mouse.move(1279, 719);
    const name = `${view}-${look.lang}-${look.theme}.png`;
    await expect(page, name).toHaveScreenshot(name, {
      maxDiffPixelRatio: 0.01,
      animations: 'disabled',
      caret: 'hide',
      stylePath: STILL,
      mask: [page.locator('time, [data-relative-time]')],
    });
    const scan = await new AxeBuilder({ page }).exclude('canvas').analyze();
    const grave = scan.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.help} — ${v.nodes.map((n) => `${n.target.join(' ')} (${n.any.map((c) => c.message).join('; ')})`).join(', ')}`);
    expect.soft(grave, `axe on ${name}`).toEqual([]);
    await leave?.();
  }
  await setLook(page, LOOKS[0]!);
}

const heading = (page: Page, ko: string, en: string) => (lang: Lang) =>
  expect(page.getByRole('heading', { name: lang === 'ko' ? ko : en, exact: true })).toBeVisible();

test('sign-in, dashboard, project sheets, a dialog and the editor look as committed', async ({ page, server }) => {
  await page.clock.setFixedTime(new Date('2026-03-02T09:00:00+09:00'));
  await page.goto(server.url);
  await expect(page.getByRole('button', { name: '가입하기', exact: true }).first()).toBeVisible();
  await checkView(page, 'sign-in', heading(page, '다시 오신 걸 환영합니다', 'Welcome back'));

  // A new account: the empty dashboard offers the first project.
  await page.getByRole('button', { name: '가입하기', exact: true }).first().click();
  await field(page, '이름').fill('김현장');
  await field(page, '이메일').fill(EMAIL);
  await field(page, '비밀번호').fill(PASSWORD);
  await field(page, '비밀번호 확인').fill(PASSWORD);
  await page.getByLabel('전체 동의').check();
  await page.locator('form button[type="submit"]').click();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
  await checkView(page, 'dashboard-empty', (lang) =>
    expect(page.getByRole('button', { name: lang === 'ko' ? '첫 프로젝트 만들기' : 'Create your first project' })).toBeVisible(),
  );

  // The new-project dialog.
  await checkView(
    page,
    'dialog-new-project',
    async (lang) => {
      await page.getByRole('button', { name: lang === 'ko' ? '첫 프로젝트 만들기' : 'Create your first project' }).click();
      await expect(page.getByRole('dialog', { name: lang === 'ko' ? '새 프로젝트' : 'New project' })).toBeVisible();
    },
    async () => {
      await page.keyboard.press('Escape');
      await expect(page.getByRole('dialog')).toHaveCount(0);
    },
  );

  // A project with one drawing: its sheets, then the dashboard with its card.
  const { client } = await backendAs(server.url, EMAIL);
  const id = await createProject(client, PROJECT);
  expect((await client.from('projects').update({ site: '서울 서초구 서초동 1321', code: 'SC-2026' }).eq('id', id)).error).toBeNull();
  await page.reload();
  await page.getByRole('button', { name: new RegExp(PROJECT) }).click();
  await uploadSample(page);
  await expect(page.locator('.vd-sheet-open').first()).toBeEnabled(FIRST_LOAD);
  await expect(page.locator('.vd-sheet-thumb img').first()).toBeVisible(FIRST_LOAD);
  await checkView(page, 'project-sheets', (lang) =>
    expect(page.getByRole('tab', { name: lang === 'ko' ? '도면 세트' : 'Sheets' })).toHaveAttribute('aria-selected', 'true'),
  );

  await page.getByRole('button', { name: '← 프로젝트 목록' }).click();
  await expect(page.locator('.vd-project-card')).toHaveCount(1);
  await checkView(page, 'dashboard', heading(page, '내 프로젝트', 'My projects'));

  // The editor with two markups and the take-off table docked.
  await page.getByRole('button', { name: new RegExp(PROJECT) }).click();
  await page.locator('.vd-sheet-open').first().click();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  await drawRect(page, -220, -120, 140, 90);
  await drawRect(page, 60, 40, 120, 60);
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: '마크업 목록', exact: true }).click();
  await expect(page.getByTestId('takeoff-count')).toBeVisible();
  await checkView(page, 'editor', () => expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0'));
});
