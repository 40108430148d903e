// Playwright fixtures: a veridraft-server per test file, serving the built client.
import { test as base } from '@playwright/test';
import { startServer, type RunningServer } from '../test/harness/server';

export const test = base.extend<object, { server: RunningServer }>({
  server: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const server = await startServer();
      try {
        await use(server);
      } finally {
        await server.stop();
      }
    },
    { scope: 'worker' },
  ],
});

export { expect } from '@playwright/test';
