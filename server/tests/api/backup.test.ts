// Backups taken while the server is busy: the restored server has every row acknowledged before
// the backup began, and no stored object whose file is missing.
import { execFile, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { createClient } from '@supabase/supabase-js';
import { afterAll, describe, expect, inject, it } from 'vitest';
import { startServer, type RunningServer } from '../../../client/test/harness/server';
import { serverBinary } from '../../../client/test/harness/paths';
import { clientOptions, drawable, emptyDatabase, projectWith, sheetIn, useBackend } from './fixture';

const run = promisify(execFile);
const onPostgres = process.env.VERIDRAFT_TEST_DATABASE === 'postgres';
// A database of its own: the shared one names files in the other suites' data folders.
let databaseUrl = '';
const backend = useBackend({ database: () => (databaseUrl = emptyDatabase('restore')) });
const scratch = mkdtempSync(join(tmpdir(), 'vd-backup-'));
const stopping: RunningServer[] = [];
afterAll(async () => {
  await Promise.all(stopping.map((server) => server.stop()));
  rmSync(scratch, { recursive: true, force: true });
});

const pdf = (n: number) => new Blob([`%PDF-1.4\n% file ${n}\n%%EOF\n`], { type: 'application/pdf' });

const databaseArgs = (url: string) => (onPostgres ? ['--database', url] : []);

describe('backup and restore', () => {
  it('restores a backup taken during an autosave and upload storm with nothing missing', async () => {
    const owner = await backend.user('Owner');
    const project = await projectWith(owner);
    const sheet = await sheetIn(owner, project);
    const drawings = owner.client.storage.from('drawings');

    // Acknowledged before the backup starts: these must all come back.
    const before = Array.from({ length: 40 }, (_, i) => drawable(`before-${i}`));
    const row = (payload: Record<string, unknown>) => ({
      sheet_id: sheet,
      project_id: project,
      ann_id: payload.id,
      kind: payload.type,
      payload,
      page_index: 0,
    });
    const saved = await owner.client.from('markups').upsert(before.map(row), { onConflict: 'sheet_id,ann_id' });
    expect(saved.error).toBeNull();
    for (let n = 0; n < 5; n++) expect((await drawings.upload(`${project}/keep-${n}.pdf`, pdf(n))).error).toBeNull();
    expect((await drawings.upload(`${project}/busy.pdf`, pdf(0))).error).toBeNull();

    // The storm: markups saved, files replaced and removed while the copy runs.
    let storming = true;
    const storm = (async () => {
      for (let n = 0; storming; n++) {
        await owner.client.from('markups').upsert(row(drawable(`storm-${n}`)), { onConflict: 'sheet_id,ann_id' });
        await drawings.upload(`${project}/busy.pdf`, pdf(n), { upsert: true });
        await drawings.upload(`${project}/gone-${n}.pdf`, pdf(n));
        if (n > 0) await drawings.remove([`${project}/gone-${n - 1}.pdf`]);
      }
    })();
    const target = join(scratch, 'storm');
    const backup = await run(serverBinary, ['backup', '--data', backend.server.dataDir, '--to', target, ...databaseArgs(databaseUrl)]);
    storming = false;
    await storm;
    expect(backup.stdout).toMatch(/backup written to .*: (sqlite|postgres) database, \d+ files/);
    expect(existsSync(`${target}.partial`)).toBe(false);

    const restoredData = join(scratch, 'storm-data');
    const restoredUrl = onPostgres ? emptyDatabase('restore') : '';
    await run(serverBinary, ['restore', '--from', target, '--data', restoredData, ...databaseArgs(restoredUrl)]);
    const restored = await startServer({ dataDir: restoredData, args: databaseArgs(restoredUrl) });
    stopping.push(restored);

    // The keys came back, so the old publishable key and the owner's password work.
    const keys = JSON.parse(readFileSync(join(restoredData, 'keys.json'), 'utf8')) as Record<string, string>;
    expect(keys.publishable_key).toBe(backend.publishableKey);
    const client = createClient(restored.url, keys.publishable_key!, clientOptions);
    expect((await client.auth.signInWithPassword({ email: owner.email, password: owner.password })).error).toBeNull();

    const { data: rows } = await client.from('markups').select('ann_id').eq('sheet_id', sheet);
    const annIds = new Set((rows ?? []).map((row) => row.ann_id as string));
    for (const payload of before) expect(annIds.has(payload.id as string)).toBe(true);

    // Every object the restored database lists can be read, with the bytes it was written with.
    const listed = await client.storage.from('drawings').list(project, { limit: 1000 });
    expect(listed.error).toBeNull();
    const names = (listed.data ?? []).map((entry) => entry.name);
    expect(names).toEqual(expect.arrayContaining(['keep-0.pdf', 'keep-4.pdf', 'busy.pdf']));
    for (const name of names) {
      const file = await client.storage.from('drawings').download(`${project}/${name}`);
      expect(file.error, name).toBeNull();
      expect(await file.data!.text()).toMatch(/^%PDF-1\.4\n% file \d+\n%%EOF\n$/);
    }
  });

  it('refuses a damaged backup and a data folder that already holds data, writing nothing', async () => {
    const target = join(scratch, 'plain');
    await run(serverBinary, ['backup', '--data', backend.server.dataDir, '--to', target, ...databaseArgs(databaseUrl)]);

    const occupied = await run(serverBinary, ['restore', '--from', target, '--data', backend.server.dataDir, ...databaseArgs(emptyIfPg())]).catch(
      (error: { stderr: string; code: number }) => error,
    );
    expect('code' in occupied && occupied.code).toBe(1);
    expect((occupied as { stderr: string }).stderr).toContain('already holds data');

    writeFileSync(join(target, 'keys.json'), '{"tampered":true}');
    const fresh = join(scratch, 'never-written');
    const damaged = await run(serverBinary, ['restore', '--from', target, '--data', fresh, ...databaseArgs(emptyIfPg())]).catch(
      (error: { stderr: string; code: number }) => error,
    );
    expect((damaged as { stderr: string }).stderr).toContain('keys.json does not match its recorded checksum');
    expect(existsSync(fresh)).toBe(false);

    const again = await run(serverBinary, ['backup', '--data', backend.server.dataDir, '--to', target, ...databaseArgs(databaseUrl)]).catch(
      (error: { stderr: string }) => error,
    );
    expect((again as { stderr: string }).stderr).toContain('is not empty');
  });
});

function emptyIfPg(): string {
  return onPostgres ? emptyDatabase('restore') : '';
}
