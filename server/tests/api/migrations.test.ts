// Several instances starting together on one new PostgreSQL database must all come up: the
// migrations serialise on one lock, including the creation of their own bookkeeping table.
import { execFileSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { describe, expect, inject, it } from 'vitest';
import { startServer } from '../../../client/test/harness/server';

const onPostgres = process.env.VERIDRAFT_TEST_DATABASE === 'postgres';

describe.skipIf(!onPostgres)('migrations on PostgreSQL', () => {
  it('let instances started together on a new database all come up', async () => {
    const base = inject('postgresUrl');
    const name = `fresh_${randomUUID().replaceAll('-', '').slice(0, 12)}`;
    execFileSync('psql', [base, '-v', 'ON_ERROR_STOP=1', '-qc', `CREATE DATABASE ${name}`]);
    const url = base.replace(/\/[^/]+$/, `/${name}`);
    const servers = await Promise.allSettled(
      Array.from({ length: 8 }, () => startServer({ args: ['--database', url] })),
    );
    await Promise.all(servers.map((s) => (s.status === 'fulfilled' ? s.value.stop() : undefined)));
    expect(servers.map((s) => (s.status === 'rejected' ? String(s.reason) : 'ok'))).toEqual(Array(8).fill('ok'));
  });
});
