// The server's API suites (server/tests/api), driven through supabase-js from Node. Run once
// on SQLite and once on PostgreSQL: VERIDRAFT_TEST_DATABASE=sqlite|postgres.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const clientDir = fileURLToPath(new URL('.', import.meta.url));
const modules = `${clientDir}node_modules`;

export default defineConfig({
  root: fileURLToPath(new URL('../server/tests/api', import.meta.url)),
  resolve: {
    // The suites live outside client/, so bare imports are pointed at its node_modules.
    alias: [
      { find: /^@supabase\/supabase-js$/, replacement: `${modules}/@supabase/supabase-js` },
      { find: /^ws$/, replacement: `${modules}/ws` },
      { find: /^vitest$/, replacement: `${modules}/vitest` },
      { find: /^vitest\/node$/, replacement: `${modules}/vitest/node` },
      // The MCP suite's client session; subpaths are the package's own ES-module files.
      { find: /^@modelcontextprotocol\/sdk\/(.*)$/, replacement: `${modules}/@modelcontextprotocol/sdk/dist/esm/$1` },
      // The client modules some suites import read the server's capability table.
      { find: /^@access\/(.*)$/, replacement: fileURLToPath(new URL('../server/src/access/$1', import.meta.url)) },
    ],
  },
  server: { fs: { allow: [fileURLToPath(new URL('..', import.meta.url))] } },
  test: {
    include: ['**/*.test.ts'],
    environment: 'node',
    globalSetup: ['./global-setup.ts'],
    testTimeout: 60_000,
    hookTimeout: 90_000,
    fileParallelism: true,
    maxWorkers: 2,
  },
});
