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
    .poll(() =>
      page.evaluate(() =>
        (window.veridraftDiagnostics?.entries() ?? []).find((entry: DiagEntry) => entry.tag === 'engine'),
      ),
    )
    .toMatchObject({ level: 'info', data: { version: packageJson.version } });
});
