// The offline store in Chromium over both blob backends: the private file directory ("opfs") and
// the database's blob store ("idb"), the same table of cases for each.
import { fileURLToPath } from 'node:url';
import { build, type Rolldown } from 'vite';
import { expect, test } from './fixtures';

declare global {
  interface Window {
    VeridraftOfflineStore?: typeof import('../core/offline/offlineStore');
  }
}

/** The store module bundled for a page of its own. */
async function storeBundle(): Promise<string> {
  const output = (await build({
    configFile: false,
    logLevel: 'silent',
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      minify: false,
      lib: { entry: fileURLToPath(new URL('../core/offline/offlineStore.ts', import.meta.url)), name: 'VeridraftOfflineStore', formats: ['iife'] },
    },
  })) as Rolldown.RolldownOutput[] | Rolldown.RolldownOutput;
  const chunk = (Array.isArray(output) ? output[0]! : output).output[0];
  return chunk.code;
}

for (const backend of ['opfs', 'idb'] as const) {
  test(`offline store with blobs in ${backend}`, async ({ page, server }) => {
    // A page of the server's origin, without the app (and its content security policy).
    const code = await storeBundle();
    await page.route(`${server.url}/store-test.js`, (route) => route.fulfill({ contentType: 'text/javascript', body: code }));
    await page.route(`${server.url}/store-test.html`, (route) => route.fulfill({ contentType: 'text/html', body: '<script src="/store-test.js"></script>' }));
    const failures: string[] = [];
    page.on('pageerror', (error) => failures.push(error.message));
    await page.goto(`${server.url}/store-test.html`);
    expect(failures).toEqual([]);
    const outcome = await page.evaluate(async (backend) => {
      const { createOfflineStore } = window.VeridraftOfflineStore!;
      const store = await createOfflineStore({ databaseName: `store-test-${backend}`, fileSystemRoot: backend === 'idb' ? 'none' : undefined });
      await store.set('pin:a/b:c', { 이름: '지하 2층 평면도', n: 1 });
      await store.set('pin:x', 1);
      await store.set('pin:x', 2);
      await store.set('mk:x', []);
      const bytes = Uint8Array.from({ length: 300_000 }, (_, i) => i % 251);
      const absent = await store.blobGet('a/b:c');
      await store.blobPut('a/b:c', bytes);
      const back = await store.blobGet('a/b:c');
      await store.blobDelete('a/b:c');
      await store.blobDelete('never-written');
      const files: string[] = [];
      if (backend === 'opfs') {
        await store.blobPut('a/b:c', Uint8Array.of(1));
        const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('veridraft-blobs');
        for await (const name of (dir as unknown as { keys(): AsyncIterable<string> }).keys()) files.push(name);
        await store.blobDelete('a/b:c');
      }
      // Another connection upgrades the database: this one closes, then reopens on its next call.
      await new Promise<void>((resolve, reject) => {
        const upgrade = indexedDB.open(`store-test-${backend}`, 2);
        upgrade.onsuccess = () => {
          upgrade.result.close();
          resolve();
        };
        upgrade.onerror = () => reject(upgrade.error);
      });
      const afterUpgrade = await store.get('pin:x');
      return {
        afterUpgrade,
        backend: store.blobBackend,
        korean: await store.get('pin:a/b:c'),
        second: await store.get('pin:x'),
        listed: await store.keys('pin:'),
        missing: await store.get('nothing'),
        absent: absent === undefined,
        same: back !== undefined && back.length === bytes.length && back.every((b, i) => b === bytes[i]),
        deleted: (await store.blobGet('a/b:c')) === undefined,
        files,
        estimate: await store.estimate(),
      };
    }, backend);
    expect(outcome).toMatchObject({
      backend,
      korean: { 이름: '지하 2층 평면도', n: 1 },
      second: 2,
      afterUpgrade: 2,
      listed: ['pin:a/b:c', 'pin:x'],
      missing: undefined,
      absent: true,
      same: true,
      deleted: true,
    });
    // One flat file per key, with no probe left behind.
    if (backend === 'opfs') expect(outcome.files).toEqual(['b_a%2Fb%3Ac']);
    expect(outcome.estimate.quotaBytes).toBeGreaterThan(0);
  });
}
