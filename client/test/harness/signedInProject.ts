// A supabase-js client in Node, signed up as a fresh account that owns one new project, for API tests.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { randomUUID } from 'node:crypto';
import ws from 'ws';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import type { RunningServer } from './server';

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

export interface SignedInProject {
  client: SupabaseClient;
  project: string;
}

export async function signedInProject(server: RunningServer, name = 'Site'): Promise<SignedInProject> {
  const keys = JSON.parse(readFileSync(join(server.dataDir, 'keys.json'), 'utf8')) as Record<string, string>;
  const client = createClient(server.url, keys.publishable_key!, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    // Node 20 has no WebSocket of its own.
    realtime: { transport: ws as unknown as Transport },
  });
  const signUp = await client.auth.signUp({ email: `u${randomUUID().slice(0, 12)}@example.com`, password: 'correct horse 1' });
  if (signUp.error) throw signUp.error;
  const created = await client.from('projects').insert({ name }).select('id').single();
  if (created.error) throw created.error;
  return { client, project: created.data.id as string };
}
