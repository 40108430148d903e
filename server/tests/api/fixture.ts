// One veridraft-server per test file, on SQLite or on the PostgreSQL cluster of this run
// (VERIDRAFT_TEST_DATABASE=postgres), with helpers to make signed-in supabase-js clients.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { randomUUID } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { afterAll, beforeAll, inject } from 'vitest';
import { confirmSignUp } from '../../../client/test/harness/confirmSignUp';
import { startServer, type RunningServer } from '../../../client/test/harness/server';

export interface Backend {
  url: string;
  publishableKey: string;
  secretKey: string;
  server: RunningServer;
  anon(): SupabaseClient;
  /** A new account, signed in. */
  user(name?: string): Promise<TestUser>;
  /** A client acting with the operator key (no access rules). */
  operator(): SupabaseClient;
  rest(path: string, init?: RequestInit & { token?: string }): Promise<Response>;
}

export interface TestUser {
  id: string;
  email: string;
  password: string;
  token: string;
  client: SupabaseClient;
}

// Node 20 has no WebSocket; only realtime.test.ts opens realtime (with its own transport), so
// the other clients get a transport that refuses to connect.
class NoWebSocket {
  constructor() {
    throw new Error('realtime is not used by the API suites');
  }
}
type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

export const clientOptions = {
  auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  realtime: { transport: NoWebSocket as unknown as Transport },
};

/**
 * A server for the file. `confirmEmail` keeps the server's own sign-up confirmation on (suites about
 * sign-up); others get sessions straight from sign-up.
 */
/**
 * A fresh empty database on the run's PostgreSQL cluster, for a suite whose server must not share
 * the run's database (a restore target, or background workers that other suites' servers would
 * otherwise also run against its rows).
 */
export function emptyDatabase(prefix: string): string {
  const url = new URL(inject('postgresUrl'));
  const name = `${prefix}_${Math.random().toString(36).slice(2, 10)}`;
  execFileSync('psql', [url.toString(), '-v', 'ON_ERROR_STOP=1', '-c', `CREATE DATABASE ${name}`]);
  url.pathname = `/${name}`;
  return url.toString();
}

export function useBackend(
  options: { args?: string[]; env?: Record<string, string>; confirmEmail?: boolean; launcher?: string[]; database?: () => string } = {},
): Backend {
  const backend = {} as Backend;
  beforeAll(async () => {
    const args = [...(options.args ?? [])];
    // On PostgreSQL the files share one database unless one asks for its own (`database`).
    if (process.env.VERIDRAFT_TEST_DATABASE === 'postgres') args.push('--database', options.database?.() ?? inject('postgresUrl'));
    const server = await startServer({ args, env: options.env, confirmEmail: options.confirmEmail, launcher: options.launcher });
    const keys = JSON.parse(readFileSync(join(server.dataDir, 'keys.json'), 'utf8')) as Record<string, string>;
    Object.assign(backend, {
      url: server.url,
      server,
      publishableKey: options.env?.VERIDRAFT_PUBLISHABLE_KEY ?? keys.publishable_key,
      secretKey: options.env?.VERIDRAFT_SECRET_KEY ?? keys.secret_key,
    });
    backend.anon = () => createClient(backend.url, backend.publishableKey, clientOptions);
    backend.operator = () =>
      createClient(backend.url, backend.publishableKey, {
        ...clientOptions,
        global: { headers: { Authorization: `Bearer ${backend.secretKey}` } },
      });
    backend.user = async (name = 'Tester') => {
      const email = `u${randomUUID().slice(0, 12)}@example.com`;
      const password = 'correct horse 1';
      const client = backend.anon();
      const { data, error } = await client.auth.signUp({ email, password, options: { data: { name } } });
      if (error || !data.user) throw new Error(`sign-up failed: ${error?.message}`);
      let session = data.session;
      if (!session) {
        // Confirmed as its owner would: with the link the server mailed.
        const confirmed = await confirmSignUp(server.dataDir, email);
        session = (await client.auth.setSession(confirmed)).data.session;
      }
      if (!session?.user) throw new Error('sign-up gave no session');
      return { id: session.user.id, email, password, token: session.access_token, client };
    };
    backend.rest = (path, init = {}) => {
      const headers = new Headers(init.headers);
      headers.set('apikey', backend.publishableKey);
      if (init.token) headers.set('Authorization', `Bearer ${init.token}`);
      return fetch(`${backend.url}${path}`, { ...init, headers });
    };
  }, 60_000);
  afterAll(async () => {
    await backend.server?.stop();
  });
  return backend;
}

/** A project owned by the user, with members added by the owner in the given roles. */
export async function projectWith(owner: TestUser, members: Array<[TestUser, 'editor' | 'reviewer' | 'viewer']> = []): Promise<string> {
  const { data, error } = await owner.client.from('projects').insert({ name: 'Site A' }).select('id').single();
  if (error || !data) throw new Error(`project: ${error?.message}`);
  for (const [member, role] of members) {
    const added = await owner.client.from('project_members').insert({ project_id: data.id, user_id: member.id, role, status: 'active' });
    if (added.error) throw new Error(`member: ${added.error.message}`);
  }
  return data.id as string;
}

export async function sheetIn(owner: TestUser, projectId: string, fields: Record<string, unknown> = {}): Promise<string> {
  const { data, error } = await owner.client
    .from('sheets')
    .insert({ project_id: projectId, name: 'A-101', sheet_no: `A-${randomUUID().slice(0, 8)}`, version_no: 1, ...fields })
    .select('id')
    .single();
  if (error || !data) throw new Error(`sheet: ${error?.message}`);
  return data.id as string;
}

export interface ProjectTeam {
  owner: TestUser;
  editor: TestUser;
  viewer: TestUser;
  stranger: TestUser;
  project: string;
}

/** An owner's project with an editor and a viewer, and a stranger who belongs to none. */
export async function projectTeam(backend: Backend): Promise<ProjectTeam> {
  const [owner, editor, viewer, stranger] = await Promise.all([
    backend.user('Owner'),
    backend.user('Editor'),
    backend.user('Viewer'),
    backend.user('Stranger'),
  ]);
  const project = await projectWith(owner, [
    [editor, 'editor'],
    [viewer, 'viewer'],
  ]);
  return { owner, editor, viewer, stranger, project };
}

/** A markup payload the server accepts: every client must be able to draw it. */
export function drawable(id: string, extra: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id,
    type: 'rect',
    pageIndex: 0,
    geometry: {
      type: 'rect',
      points: [
        { x: 0, y: 0 },
        { x: 10, y: 10 },
      ],
    },
    style: {},
    ...extra,
  };
}

/**
 * Runs one SQL statement on the suite's database as it stands, behind the server's back: for states
 * no request can make (a link whose expiry has passed). Answers psql's or sqlite3's text output.
 */
export function databaseSql(backend: Backend, text: string): string {
  const run =
    process.env.VERIDRAFT_TEST_DATABASE === 'postgres'
      ? ['psql', [inject('postgresUrl'), '-v', 'ON_ERROR_STOP=1', '-Atqc', text]]
      : ['sqlite3', ['-cmd', '.timeout 5000', join(backend.server.dataDir, 'veridraft.db'), text]];
  return execFileSync(run[0] as string, run[1] as string[])
    .toString()
    .trim();
}
