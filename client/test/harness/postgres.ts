// A throw-away PostgreSQL cluster for tests: initdb into a temporary folder, started on a free
// loopback port (as the postgres user when running as root), stopped and removed at the end.
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, chownSync, existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { onExit } from './teardown';

export interface RunningPostgres {
  /** postgres://postgres@127.0.0.1:<port>/<database> */
  url: string;
  port: number;
  database: string;
  /** Runs SQL through psql and returns its unaligned output. */
  psql(sql: string): string;
  stop(): void;
}

function postgresBinDir(): string {
  for (const dir of ['/usr/lib/postgresql']) {
    if (!existsSync(dir)) continue;
    const versions = readdirSync(dir)
      .filter((name) => /^\d+$/.test(name))
      .sort((a, b) => Number(b) - Number(a));
    for (const version of versions) {
      const bin = join(dir, version, 'bin');
      if (existsSync(join(bin, 'initdb'))) return bin;
    }
  }
  throw new Error('PostgreSQL server binaries not found (run make bootstrap)');
}

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

interface PgUser {
  uid: number;
  gid: number;
}

function postgresUser(): PgUser | null {
  if (userInfo().uid !== 0) return null;
  const id = (flag: string) => Number(execFileSync('id', [flag, 'postgres']).toString().trim());
  return { uid: id('-u'), gid: id('-g') };
}

export async function startPostgres(database = 'veridraft'): Promise<RunningPostgres> {
  const bin = postgresBinDir();
  const asUser = postgresUser();
  const root = mkdtempSync(join(tmpdir(), 'vd-pg-'));
  chmodSync(root, 0o700);
  if (asUser) chownSync(root, asUser.uid, asUser.gid);
  const dataDir = join(root, 'data');
  const port = await freePort();

  const run = (command: string, args: string[], input?: string): string => {
    const [file, argv] = asUser ? ['runuser', ['-u', 'postgres', '--', command, ...args]] : [command, args];
    const result = spawnSync(file, argv, { input, encoding: 'utf8', cwd: root });
    if (result.status !== 0) {
      throw new Error(`${command} failed (${result.status}): ${result.stderr || result.stdout}`);
    }
    return result.stdout;
  };

  let started = false;
  const stop = () => {
    if (started) {
      started = false;
      try {
        run(join(bin, 'pg_ctl'), ['-D', dataDir, '-m', 'immediate', '-w', 'stop']);
      } catch {
        // Already gone.
      }
    }
    rmSync(root, { recursive: true, force: true });
    removeHook();
  };
  const removeHook = onExit(stop);

  try {
    run(join(bin, 'initdb'), ['-D', dataDir, '-U', 'postgres', '-A', 'trust', '-E', 'UTF8', '--no-sync']);
    writeFileSync(
      join(dataDir, 'postgresql.auto.conf'),
      [
        `port = ${port}`,
        "listen_addresses = '127.0.0.1'",
        `unix_socket_directories = '${root}'`,
        'fsync = off',
        'synchronous_commit = off',
        'full_page_writes = off',
        'max_connections = 200',
      ].join('\n') + '\n',
    );
    run(join(bin, 'pg_ctl'), ['-D', dataDir, '-l', join(root, 'server.log'), '-w', '-t', '60', 'start']);
    started = true;
    const psqlAt = (db: string, sql: string) =>
      run('psql', ['-h', '127.0.0.1', '-p', String(port), '-U', 'postgres', '-d', db, '-v', 'ON_ERROR_STOP=1', '-At'], sql);
    psqlAt('postgres', `CREATE DATABASE ${database};`);
    return {
      url: `postgres://postgres@127.0.0.1:${port}/${database}`,
      port,
      database,
      psql: (sql: string) => psqlAt(database, sql),
      stop,
    };
  } catch (error) {
    stop();
    throw error;
  }
}
