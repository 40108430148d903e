import { defineConfig } from '@playwright/test';

// The desktop program's end-to-end tests. They start build/host/veridraft themselves, on the X display
// they run under (tools/run-tests.sh gives them one with xvfb-run), and attach to its web view: no
// browser is launched here.
export default defineConfig({
  testDir: './e2e-desktop',
  testMatch: '**/*.test.ts',
  fullyParallel: false,
  workers: 1,
  retries: 0,
  reporter: [['list']],
  timeout: 120_000,
});
