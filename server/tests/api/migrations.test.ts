// Several instances starting together on one new PostgreSQL database must all come up: the
// migrations serialise on one lock, including the creation of their own bookkeeping table.
import { createClient } from '@supabase/supabase-js';
import { execFileSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, inject, it } from 'vitest';
import { startServer } from '../../../client/test/harness/server';
import { clientOptions } from './fixture';

const onPostgres = process.env.VERIDRAFT_TEST_DATABASE === 'postgres';

describe.skipIf(!onPostgres)('migrations on PostgreSQL', () => {
  it('let instances started together on a new database all come up', async () => {
    const base = inject('postgresUrl');
    const name = `fresh_${randomUUID().replaceAll('-', '').slice(0, 12)}`;
    execFileSync('psql', [base, '-v', 'ON_ERROR_STOP=1', '-qc', `CREATE DATABASE ${name}`]);
    const url = base.replace(/\/[^/]+$/, `/${name}`);
    const servers = await Promise.allSettled(Array.from({ length: 8 }, () => startServer({ args: ['--database', url] })));
    await Promise.all(servers.map((s) => (s.status === 'fulfilled' ? s.value.stop() : undefined)));
    expect(servers.map((s) => (s.status === 'rejected' ? String(s.reason) : 'ok'))).toEqual(Array(8).fill('ok'));
  });
});

describe.skipIf(!onPostgres)('a database from before owners always had a member row', () => {
  it('gives each project owner their owner row when the server next starts', async () => {
    const base = inject('postgresUrl');
    const name = `owners_${randomUUID().replaceAll('-', '').slice(0, 12)}`;
    execFileSync('psql', [base, '-v', 'ON_ERROR_STOP=1', '-qc', `CREATE DATABASE ${name}`]);
    const url = base.replace(/\/[^/]+$/, `/${name}`);
    const sql = (text: string) => execFileSync('psql', [url, '-v', 'ON_ERROR_STOP=1', '-Atqc', text]).toString().trim();

    const first = await startServer({ args: ['--database', url] });
    const keys = JSON.parse(readFileSync(join(first.dataDir, 'keys.json'), 'utf8')) as { publishable_key: string };
    const owner = createClient(first.url, keys.publishable_key, clientOptions);
    const { data: signedUp } = await owner.auth.signUp({ email: `o${randomUUID().slice(0, 8)}@example.com`, password: 'correct horse 1' });
    const { data: project } = await owner.from('projects').insert({ name: 'Old' }).select('id').single();
    await first.stop();
    // As an older server left it: the owner known only by projects.owner_id, migration 6 not run.
    sql(`DELETE FROM project_members WHERE project_id = '${project!.id}'; DELETE FROM schema_migrations WHERE version = 6`);

    const second = await startServer({ args: ['--database', url], dataDir: first.dataDir });
    try {
      expect(sql(`SELECT role || ' ' || status || ' ' || user_id FROM project_members WHERE project_id = '${project!.id}'`)).toBe(
        `owner active ${signedUp.user!.id}`,
      );
      expect(sql('SELECT count(*) FROM schema_migrations WHERE version = 6')).toBe('1');
    } finally {
      await second.stop();
    }
  });
});
