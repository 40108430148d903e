// Playwright fixtures: a veridraft-server per test file, serving the built client.
import { test as base } from '@playwright/test';
import { startServer, type RunningServer } from '../test/harness/server';

export const test = base.extend<object, { server: RunningServer }>({
  server: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      // Every browser context and Node client of the run comes from 127.0.0.1, and contexts that a
      // test leaves open keep their realtime sockets: the per-address cap meant for one person's
      // devices would refuse later tests' requests with 429.
      const server = await startServer({ args: ['--max-connections-per-address', '1000'] });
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
