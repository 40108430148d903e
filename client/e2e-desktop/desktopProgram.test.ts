// The desktop program as its users start it: build/host/veridraft with its embedded client, against a
// real veridraft-server, given only the backend's address. Playwright reads what the window shows;
// the native file dialogs are answered on the X display. One program runs through the whole file, in
// order; the last test updates it and restarts it.
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawn } from 'node:child_process';
import { test as base, expect, type Page } from '@playwright/test';
import type { DiagEntry } from '../core/diagnostics/log';
import { PASSWORD, field } from '../e2e/accounts';
import { linkIn, mailsTo } from '../test/harness/mailOutbox';
import { desktopProgram } from '../test/harness/paths';
import { startServer, type RunningServer } from '../test/harness/server';
import { startProgram, type RunningProgram } from './desktopProgram';
import { chooseInFileDialog } from './nativeDialog';
import { publishRelease, releaseKey } from './releaseSigning';

const SAMPLE = fileURLToPath(new URL('../../assets/samples/architectural-plan.pdf', import.meta.url));
const MODEL = fileURLToPath(new URL('../../assets/samples/site-model.ifc', import.meta.url));
// The first PDF compiles PDFium's WebAssembly on a shared 2-core machine.
const FIRST_LOAD = { timeout: 30_000 };
const RELEASE = {
  version: '9.9.9',
  notes: '도면 비교 개선',
  fileName: 'veridraft-9.9.9',
  // Stands in for the new program: it notes the arguments it is restarted with.
  bytes: Buffer.from('#!/bin/sh\nprintf "%s\\n" "$@" > "$HOME/restarted-with"\n'),
};

interface Desktop {
  server: RunningServer;
  program: RunningProgram;
  page: Page;
  /** Uncaught errors of the page since the test attached. */
  pageErrors: string[];
  /** A folder for files the dialogs choose (plain ASCII paths, typed into them). */
  files: string;
  /** The program's command-line arguments. */
  args: string[];
}

const test = base.extend<object, { desktop: Desktop }>({
  desktop: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const server = await startServer();
      const key = releaseKey();
      publishRelease(server.dataDir, key, RELEASE);
      const files = mkdtempSync(join(tmpdir(), 'vd-desktop-files-'));
      const args = [
        '--backend-url',
        server.url,
        '--update-public-key',
        key.publicKeySetting,
        '--install-path',
        join(files, 'installed-veridraft'),
        '--capability-report',
        'on',
      ];
      const program = await startProgram({ args });
      const pageErrors: string[] = [];
      program.page.on('pageerror', (error) => pageErrors.push(error.message));
      try {
        await use({ server, program, page: program.page, pageErrors, files, args });
      } finally {
        await program.stop();
        await server.stop();
        rmSync(files, { recursive: true, force: true });
      }
    },
    { scope: 'worker' },
  ],
});

test.describe.configure({ mode: 'serial' });

const diagnosticEntries = (page: Page) => page.evaluate(() => (window.veridraftDiagnostics?.entries() ?? []) as DiagEntry[]);

test.afterEach(async ({ desktop }) => {
  expect(desktop.pageErrors, 'uncaught page errors').toEqual([]);
  // Errors before Playwright attached reach the program's log and the diagnostics log.
  expect(desktop.program.output()).not.toMatch(/Uncaught/);
});

test('starts on the sign-in view with the backend it was given, in Korean and English', async ({ desktop }, testInfo) => {
  const { page } = desktop;
  expect(page.url()).toBe('veridraft://app/');
  await expect(page).toHaveTitle('베리드래프트 — 한국형 건설 도면 마크업·협업 플랫폼');
  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('sign-in-ko.png') });

  await page.getByRole('button', { name: 'EN', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('sign-in-en.png') });
  await page.getByRole('button', { name: 'KO', exact: true }).click();

  // Started without a key, it asked the backend for one; the engine loaded from the program's files;
  // the capability report its setting asked for went into the program's own data folder, and the
  // offline store chose the private file directory where its self-test passes, and round-tripped.
  await expect.poll(async () => (await diagnosticEntries(page)).filter((e) => e.tag === 'engine').map((e) => e.level)).toEqual(['info']);
  await expect.poll(async () => (await diagnosticEntries(page)).filter((e) => e.tag === 'spike').map((e) => e.level)).toEqual(['info']);
  const entries = await diagnosticEntries(page);
  expect(entries.find((e) => e.tag === 'backend')).toMatchObject({ msg: '백엔드 연결 설정됨', data: { url: desktop.server.url } });
  expect(entries.filter((e) => e.level === 'error')).toEqual([]);
  const reportPath = /기록 완료: (.+)$/.exec(entries.find((e) => e.tag === 'spike')!.msg)![1]!;
  expect(reportPath.startsWith(join(desktop.program.home, 'data'))).toBe(true);
  const report = JSON.parse(readFileSync(reportPath, 'utf8')) as { steps: Record<string, Record<string, unknown>> };
  // Blobs go to the file directory exactly when its writer works there (this WebEngine may lack it).
  const opfsWorks = report.steps.opfsDetail!.roundTrip === true;
  expect(report.steps.createStorageAdapter).toMatchObject({ ok: true, blobBackend: opfsWorks ? 'opfs' : 'idb' });
  expect(report.steps.adapterRoundtrip).toMatchObject({ ok: true, kvOk: true, blobOk: true });
  expect(report.steps.backendReachability).toMatchObject({ ok: true, reachable: true });
});

test('signs up and in against the server, opens a project sheet, and Back and Forward follow the routes', async ({ desktop }) => {
  const { page, server, files } = desktop;
  const email = `desktop${Date.now()}@example.com`;
  await page.getByRole('button', { name: '가입하기', exact: true }).first().click();
  await field(page, '이름').fill('김현장');
  await field(page, '이메일').fill(email);
  await field(page, '비밀번호').fill(PASSWORD);
  await field(page, '비밀번호 확인').fill(PASSWORD);
  await page.getByLabel('전체 동의').check();
  await page.locator('form button[type="submit"]').click();

  // A server that confirms addresses sends a link instead of a session: follow it as the mail's reader.
  const dashboard = page.getByRole('heading', { name: '내 프로젝트' });
  await expect
    .poll(async () => (await dashboard.isVisible()) || mailsTo(server.dataDir, email).some((mail) => linkIn(mail, (url) => url.includes('/verify')) !== null), {
      timeout: 20_000,
    })
    .toBe(true);
  if (await dashboard.isVisible()) {
    await page.getByRole('button', { name: '로그아웃' }).click();
  } else {
    const link = mailsTo(server.dataDir, email)
      .map((mail) => linkIn(mail, (url) => url.includes('/verify')))
      .find((url) => url !== null)!;
    await fetch(link, { redirect: 'manual' });
    await page.goto('veridraft://app/');
  }

  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
  await field(page, '이메일').fill(email);
  await field(page, '비밀번호').fill(PASSWORD);
  await page.locator('form button[type="submit"]').click();
  await expect(dashboard).toBeVisible();

  await page.getByRole('button', { name: '새 프로젝트' }).click();
  await field(page, '프로젝트 이름').fill('세종 데스크톱 현장');
  await page.getByRole('dialog', { name: '새 프로젝트' }).getByRole('button', { name: '만들기' }).click();
  await expect(page.getByRole('heading', { name: '세종 데스크톱 현장' })).toBeVisible();
  expect(page.url()).toMatch(/^veridraft:\/\/app\/projects\/[0-9a-f-]{36}$/);
  const projectUrl = page.url();

  // The upload dialog's file chooser is the program's native dialog too.
  const sheet = join(files, 'A-101.pdf');
  copyFileSync(SAMPLE, sheet);
  await page.getByRole('button', { name: '도면 업로드' }).click();
  const upload = page.getByRole('dialog', { name: '도면 업로드' });
  await chooseInFileDialog(() => upload.getByLabel('파일 선택').click(), sheet);
  await expect(upload.getByText('A-101.pdf')).toBeVisible();
  await upload.getByRole('button', { name: '도면 업로드' }).click();
  await expect(upload).toBeHidden();
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  expect(page.url()).toMatch(/^veridraft:\/\/app\/projects\/[0-9a-f-]{36}\/sheets\/[0-9a-f-]{36}$/);
  const sheetUrl = page.url();
  await page.getByRole('button', { name: '← 도면 목록' }).click();
  await expect(page.getByTestId('status-text')).toBeHidden();
  expect(page.url()).toBe(projectUrl);

  // Back reopens the sheet the address named, then leaves it for the project, then the dashboard.
  await page.goBack();
  await expect(page.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  expect(page.url()).toBe(sheetUrl);
  await page.goBack();
  await expect(page.getByTestId('status-text')).toBeHidden();
  expect(page.url()).toBe(projectUrl);
  await page.goBack();
  await expect(dashboard).toBeVisible();
  expect(page.url()).toBe('veridraft://app/');
  await page.goForward();
  await expect(page.getByRole('heading', { name: '세종 데스크톱 현장' })).toBeVisible();
  expect(page.url()).toBe(projectUrl);
  // A reload at a route's address comes back to it.
  await page.reload();
  await expect(page.getByRole('heading', { name: '세종 데스크톱 현장' })).toBeVisible();
});

test('an IFC model of the project opens in the 3D viewer, and a pin placed on it is saved', async ({ desktop }, testInfo) => {
  const { page, files } = desktop;
  const model = join(files, 'site-model.ifc');
  copyFileSync(MODEL, model);
  await page.getByRole('button', { name: '도면 업로드' }).click();
  const upload = page.getByRole('dialog', { name: '도면 업로드' });
  await chooseInFileDialog(() => upload.getByLabel('파일 선택').click(), model);
  await upload.getByRole('button', { name: '도면 업로드' }).click();
  await expect(upload).toBeHidden();
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').filter({ hasText: 'site-model' }).click();
  // The IFC library's WebAssembly comes from the program's own files; the scene draws in its web view.
  await expect(page.locator('.vd-ifc-viewer')).toHaveAttribute('data-state', 'ready', { timeout: 45_000 });
  await expect(page.getByTestId('model-view')).toHaveAttribute('data-elements', '22');
  await page.getByRole('button', { name: '핀 추가' }).click();
  const stage = (await page.getByTestId('model-view').boundingBox())!;
  await page.mouse.click(stage.x + stage.width / 2, stage.y + stage.height / 2);
  await expect(page.locator('[data-testid="pin-marker"][data-saved="true"]')).toHaveCount(1);
  await page.screenshot({ path: testInfo.outputPath('ifc-model.png') });
  await page.getByRole('button', { name: '프로젝트', exact: true }).click();
  await expect(page.locator('.vd-ifc-viewer')).toHaveCount(0);
});

test('opens a PDF through the native open dialog and saves the marked-up PDF through the save dialog', async ({ desktop }) => {
  const { page, files } = desktop;
  await page.goto('veridraft://app/editor');
  await expect(page.getByTestId('status-text')).toHaveText('PDF를 열어 시작하세요');
  await chooseInFileDialog(() => page.getByRole('button', { name: 'PDF 열기' }).first().click(), SAMPLE);
  await expect(page.getByTestId('status-text')).toHaveText('architectural-plan.pdf · 3쪽', FIRST_LOAD);
  await expect(page.getByText('데스크톱', { exact: true })).toBeVisible();

  const saved = join(files, 'marked-up.pdf');
  await chooseInFileDialog(() => page.getByRole('button', { name: '저장', exact: true }).click(), saved);
  await expect(page.getByTestId('status-text')).toContainText('저장 완료');
  await expect.poll(() => existsSync(saved) && statSync(saved).size > 0).toBe(true);
  expect(readFileSync(saved).subarray(0, 5).toString('latin1')).toBe('%PDF-');
});

test('a second launch hands over to the running program and exits', async ({ desktop }) => {
  const second = spawn(desktopProgram, desktop.args, { env: desktop.program.env, stdio: 'ignore' });
  const code = await new Promise<number | null>((resolve) => second.once('exit', resolve));
  expect(code).toBe(0);
  // The running one goes on with its open drawing.
  await expect(desktop.page.getByTestId('page-indicator')).toHaveText('페이지 1/3');
});

// Last: the program ends here.
test('downloads a signed newer release, offers the restart, and restarts into the installed program', async ({ desktop }) => {
  const { page, program, files } = desktop;
  const restart = page.getByRole('button', { name: `재시작하여 업데이트 · v${RELEASE.version}` });
  await expect(restart).toBeVisible();
  await expect(restart).toHaveAttribute('title', RELEASE.notes);
  expect(await diagnosticEntries(page)).toContainEqual(
    expect.objectContaining({ level: 'info', tag: 'updater', msg: `v${RELEASE.version} 다운로드 완료 — 재시작 시 적용` }),
  );

  await restart.click();
  expect(await program.exited).toBe(0);
  expect(readFileSync(join(files, 'installed-veridraft'))).toEqual(RELEASE.bytes);
  const noted = join(program.home, 'restarted-with');
  await expect.poll(() => existsSync(noted)).toBe(true);
  expect(readFileSync(noted, 'utf8')).toBe(`${desktop.args.join('\n')}\n`);
});
