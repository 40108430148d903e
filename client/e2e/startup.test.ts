import type { DiagEntry } from '../core/diagnostics/log';
import { readFileSync } from 'node:fs';
import { expect, test } from './fixtures';

const packageJson = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8')) as {
  version: string;
};

test('the served client starts, loads the engine and logs its version', async ({ page, server }) => {
  const response = await page.goto(server.url);
  expect(response?.headers()['content-security-policy']).toContain("script-src 'self' 'wasm-unsafe-eval'");
  await expect(page).toHaveTitle('베리드래프트 — 한국형 건설 도면 마크업·협업 플랫폼');

  await expect
    .poll(() => page.evaluate(() => (window.veridraftDiagnostics?.entries() ?? []).find((entry: DiagEntry) => entry.tag === 'engine')))
    .toMatchObject({ level: 'info', data: { version: packageJson.version } });
});

test('an address the browser refuses does not stop the client: it mounts and logs the refusal', async ({ page, server }) => {
  await page.addInitScript(() => {
    const refuse = () => {
      throw new DOMException("Failed to execute 'replaceState' on 'History'", 'SecurityError');
    };
    history.pushState = refuse;
    history.replaceState = refuse;
  });
  // The client rewrites this address to "/".
  await page.goto(`${server.url}/index.html`);
  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
  const refusals = await page.evaluate(() => (window.veridraftDiagnostics?.entries() ?? []).filter((entry: DiagEntry) => entry.tag === 'route'));
  expect(refusals).toContainEqual(expect.objectContaining({ level: 'warn', msg: '주소를 바꾸지 못했습니다', data: expect.objectContaining({ url: '/' }) }));
});

// Each breaks one thing the start relies on, in the page before the client runs.
const startFailures: [string, () => void, string][] = [
  [
    'a start-up step that fails',
    () => {
      const byId = Document.prototype.getElementById;
      Document.prototype.getElementById = function (this: Document, id: string) {
        return id === 'root' ? null : byId.call(this, id);
      };
    },
    '#root not found',
  ],
  [
    'a view tree that React gives up on',
    () => {
      const add = window.addEventListener.bind(window);
      window.addEventListener = ((type: string, ...rest: [EventListenerOrEventListenerObject, boolean?]) => {
        if (type === 'popstate') throw new Error('popstate refused');
        add(type, ...rest);
      }) as typeof window.addEventListener;
    },
    'popstate refused',
  ],
];

for (const [name, breakStart, message] of startFailures) {
  test(`${name} shows the start-up failure screen with its message, in the shell's language`, async ({ page, server }) => {
    await page.addInitScript(breakStart);
    await page.goto(server.url);
    const screen = page.getByRole('alert');
    await expect(screen.getByRole('heading', { name: '베리드래프트를 시작하지 못했습니다' })).toBeVisible();
    await expect(screen).toContainText(message);
    await expect(screen.getByRole('button', { name: '다시 시도' })).toBeVisible();
    const logged = await page.evaluate(() => (window.veridraftDiagnostics?.entries() ?? []).filter((entry: DiagEntry) => entry.tag === 'start'));
    expect(logged).toContainEqual(expect.objectContaining({ level: 'error', msg: message }));

    await page.evaluate(() => localStorage.setItem('veridraft.shellnav.v1', JSON.stringify({ lang: 'en' })));
    await screen.getByRole('button', { name: '다시 시도' }).click();
    await expect(page.getByRole('alert').getByRole('heading', { name: 'Veridraft could not start' })).toBeVisible();
    await expect(page.getByRole('alert')).toContainText(message);
  });
}
