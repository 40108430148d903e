// The shell in demo mode: the build has no publishable key and the serving origin announces an empty
// one, as a deployment without a backend does.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

test.beforeEach(async ({ page, server }) => {
  await page.route('**/client-config.json', (route) => route.fulfill({ json: { backendUrl: server.url, publishableKey: '' } }));
});

async function demoLogin(page: Page, url: string) {
  await page.goto(url);
  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
  await expect(page.getByText('데모: 아무 이메일·비밀번호나 입력하면 로그인됩니다')).toBeVisible();
  await page.getByLabel('이메일', { exact: true }).fill('field@example.com');
  await page.getByLabel('비밀번호', { exact: true }).fill('anything');
  await page.getByRole('button', { name: '로그인', exact: true }).click();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
}

test.describe('demo mode', () => {
  test('signs in locally and shows the four sample projects, one per role, across a reload', async ({ page, server }) => {
    await demoLogin(page, server.url);
    const cards = page.getByRole('list', { name: '내 프로젝트' }).getByRole('listitem');
    await expect(cards).toHaveCount(4);
    for (const role of ['소유자', '편집자', '검토자', '뷰어']) await expect(cards.getByText(role, { exact: true })).toHaveCount(1);
    await page.reload();
    await expect(cards).toHaveCount(4);

    await cards.first().getByRole('button').first().click();
    await expect(page).toHaveURL(/\/projects\/demo-p1$/);
    await expect(page.getByRole('heading', { name: '판교 오피스 신축공사' })).toBeVisible();
    // A sample drawing opens in the editor on the bundled sample plan.
    await page.getByRole('list', { name: '도면' }).getByRole('button', { name: 'A-101 1층 평면도' }).click();
    await expect(page.getByTestId('status-text')).toHaveText('1층 평면도.pdf · 3쪽', { timeout: 30_000 });
    await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0');
    await page.getByRole('button', { name: '← 도면 목록' }).click();
    await page.getByRole('button', { name: '← 프로젝트 목록' }).click();

    await page.getByRole('button', { name: '로그아웃' }).click();
    await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
    const stored = await page.evaluate(() => [localStorage.getItem('veridraft.shell.v1'), localStorage.getItem('veridraft.shellnav.v1')]);
    expect(JSON.parse(stored[0] ?? '{}')).toMatchObject({ auth: null });
    expect(stored[1]).not.toBeNull();
  });

  test('keeps the chosen language across a reload and checks sign-up input before anything is sent', async ({ page, server }) => {
    await page.goto(server.url);
    await page.getByRole('button', { name: 'EN' }).click();
    await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
    await page.reload();
    await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
    await expect(page.locator('html')).toHaveAttribute('lang', 'en');
    await page.getByRole('button', { name: 'KO' }).click();

    await page.getByRole('button', { name: 'Google로 계속하기' }).click();
    await expect(page.getByRole('alert')).toHaveText('Supabase 미설정 — 데모 모드에서는 이메일 로그인을 사용하세요.');

    await page.getByRole('button', { name: '가입하기', exact: true }).first().click();
    await expect(page.getByRole('heading', { name: '계정 만들기' })).toBeVisible();
    await page.getByLabel('이메일', { exact: true }).fill('new@example.com');
    await page.getByLabel('비밀번호', { exact: true }).fill('password1');
    await page.getByLabel('비밀번호 확인').fill('password2');
    await page.locator('form').getByRole('button', { name: '가입하기' }).click();
    await expect(page.getByRole('alert')).toHaveText('비밀번호가 일치하지 않습니다.');
    await page.getByLabel('비밀번호 확인').fill('password1');
    await page.getByLabel('만 14세 이상이며 이용약관에 동의합니다').check();
    await page.locator('form').getByRole('button', { name: '가입하기' }).click();
    await expect(page.getByRole('alert')).toHaveText('필수 항목(이용약관·개인정보 수집·이용)에 동의해 주세요.');
    await page.getByLabel('전체 동의').check();
    await page.locator('form').getByRole('button', { name: '가입하기' }).click();
    await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
    await expect(page.getByRole('button', { name: 'new', exact: true })).toBeVisible();
  });

  test('the profile page saves the name locally and says it is a demo', async ({ page, server }) => {
    await demoLogin(page, server.url);
    await page.getByRole('button', { name: '데모 사용자' }).click();
    await expect(page).toHaveURL(/\/profile$/);
    await expect(page.getByText('데모 모드입니다. 변경 사항은 저장되지 않습니다(백엔드 미연결).')).toBeVisible();
    await expect(page.getByLabel('이메일', { exact: true })).toHaveValue('field@example.com');
    await expect(page.getByLabel('이메일', { exact: true })).toHaveAttribute('readonly', '');
    await page.getByLabel('표시 이름').fill('   ');
    await page.getByRole('button', { name: '저장' }).click();
    await expect(page.getByRole('alert')).toHaveText('이름을 입력해 주세요.');
    await page.getByLabel('표시 이름').fill('현장 소장');
    await page.getByRole('button', { name: '저장' }).click();
    await expect(page.getByRole('status').filter({ hasText: '저장됨' })).toBeVisible();
    await expect(page.getByRole('button', { name: '현장 소장' })).toBeVisible();

    await page.getByRole('button', { name: '다크' }).click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    await page.goBack();
    await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
  });
});

test.describe('start-up address', () => {
  test('link pages replace the shell and an invitation link is kept for after sign-in', async ({ page, server }) => {
    await page.goto(`${server.url}/share/abc123`);
    await expect(page.locator('[data-link-page="share"]')).toBeVisible();
    await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toHaveCount(0);

    const project = '0b6f2a9e-1c3d-4e5f-8a9b-0c1d2e3f4a5b';
    const sheet = 'a1b2c3d4-e5f6-4789-abcd-ef0123456789';
    await page.goto(`${server.url}/invite/${project}?token=inv-token&sheet=${sheet}`);
    await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
    expect(new URL(page.url()).pathname + new URL(page.url()).search).toBe('/');
    const pending = await page.evaluate(() => [localStorage.getItem('veridraft.pendingInvite'), localStorage.getItem('veridraft.pendingInviteSheet')]);
    expect(pending).toEqual(['inv-token', sheet]);
  });

  test('a legacy preference is moved on start', async ({ page, server }) => {
    await page.goto(server.url);
    await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
    const legacy = ['q', 'u', 'i', 'l', 'l', 'a', 'n'].join('');
    await page.evaluate((prefix) => {
      localStorage.clear();
      localStorage.setItem(`${prefix}.shellnav.v1`, JSON.stringify({ lang: 'en' }));
    }, legacy);
    await page.reload();
    await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
    expect(await page.evaluate((prefix) => localStorage.getItem(`${prefix}.shellnav.v1`), legacy)).toBeNull();
  });
});

test.describe('diagnostics drawer', () => {
  test('opens with diag=1 and Ctrl+Shift+D, filters, searches, counts errors and clears', async ({ page, server }) => {
    await page.goto(`${server.url}/?diag=1`);
    const drawer = page.getByRole('dialog', { name: '세션 진단' });
    await expect(drawer).toBeVisible();
    await expect(drawer.getByText('세션 진단 시작')).toBeVisible();

    await page.evaluate(() => {
      console.error('first failure', { code: 42 });
      window.veridraftDiagnostics?.warn('pdf', 'slow page', { page: 7 });
    });
    await expect(page.getByTitle('세션 진단 로그 (Ctrl+Shift+D)')).toContainText('1');
    await drawer.getByLabel('level').selectOption('error');
    await expect(drawer.getByRole('listitem')).toHaveCount(1);
    await expect(drawer.getByRole('listitem')).toContainText('first failure {"code":42}');
    await drawer.getByLabel('level').selectOption('all');
    await drawer.getByLabel('검색').fill('slow');
    await expect(drawer.getByRole('listitem')).toHaveCount(1);
    const total = await page.evaluate(() => window.veridraftDiagnostics?.entries().length ?? 0);
    await expect(drawer.getByText(`1/${total}`)).toBeVisible();

    await drawer.getByLabel('상세 로깅').check();
    await drawer.getByLabel('검색').fill('');
    await expect(drawer.getByText('상세 로깅 켜짐 (zoom·cursor 포함)')).toBeVisible();

    const download = page.waitForEvent('download');
    await drawer.getByRole('button', { name: '다운로드' }).click();
    expect((await download).suggestedFilename()).toMatch(/^qv-diag-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\.json$/);

    await drawer.getByRole('button', { name: '지우기' }).click();
    await expect(drawer.getByRole('listitem')).toHaveCount(1);
    await expect(drawer.getByText('로그 초기화됨')).toBeVisible();

    await page.keyboard.press('Control+Shift+D');
    await expect(drawer).toHaveCount(0);
    await page.keyboard.press('Control+Shift+D');
    await expect(page.getByRole('dialog', { name: '세션 진단' })).toBeVisible();
  });
});
