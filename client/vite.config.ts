import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { fontAssets } from './fontAssets';
import { startPreload } from './startPreload';

const repoRoot = fileURLToPath(new URL('..', import.meta.url));

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  plugins: [react(), fontAssets(), startPreload()],
  resolve: {
    alias: {
      // The engine's emscripten output (make build → build/wasm/engine-js).
      '@engine-wasm': `${repoRoot}build/wasm/engine-js`,
      // The role→capability table the server enforces (server/src/access/capability_table.json).
      '@access': `${repoRoot}server/src/access`,
    },
  },
  // The thumbnail worker is an ES module like the page.
  worker: { format: 'es' },
  build: {
    outDir: `${repoRoot}build/client`,
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['e2e/**', 'e2e-desktop/**', 'node_modules/**'],
    environment: 'node',
  },
});
