// Markup rows against a real server: both delete modes, two windows of one user, undoing a
// delete, counts as the server reports them, review limited to the open sheet, auto-share.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { randomUUID } from 'node:crypto';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startServer, type RunningServer } from '../test/harness/server';
import type { Annotation } from '../editor/annotations/annotation';
import { rectMarkup } from '../test/annotations';
import { annotationToRow } from './markupRows';
import { countSheetRows, loadSheetMarkups, persistMarkups, saveOwnerEdit, softDeleteByAnn } from './markupService';
import { publishByAnn, setReviewOfPublished } from './publishReview';
import { backfillSheet } from './backfill';
import { sheetPersistence } from './sheetPersistence';
import { sendLeaveSave } from './leaveSave';

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];
class NoWebSocket {
  constructor() {
    throw new Error('realtime is not used here');
  }
}

interface User {
  id: string;
  client: SupabaseClient;
}

let server: RunningServer;
let publishableKey: string;
let owner: User;
let reviewer: User;
let project: string;

async function signUp(name: string): Promise<User> {
  const client = createClient(server.url, publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: NoWebSocket as unknown as Transport },
  });
  const { data, error } = await client.auth.signUp({
    email: `u${randomUUID().slice(0, 12)}@example.com`,
    password: 'correct horse 1',
    options: { data: { name } },
  });
  if (error || !data.user) throw new Error(`sign-up: ${error?.message}`);
  return { id: data.user.id, client };
}

async function newSheet(): Promise<string> {
  const { data, error } = await owner.client
    .from('sheets')
    .insert({ project_id: project, name: 'A-101', sheet_no: `A-${randomUUID().slice(0, 8)}`, version_no: 1 })
    .select('id')
    .single();
  if (error) throw error;
  return data.id as string;
}

beforeAll(async () => {
  server = await startServer();
  publishableKey = (JSON.parse(readFileSync(join(server.dataDir, 'keys.json'), 'utf8')) as Record<string, string>).publishable_key!;
  [owner, reviewer] = await Promise.all([signUp('Owner'), signUp('Reviewer')]);
  const created = await owner.client.from('projects').insert({ name: 'Site' }).select('id').single();
  if (created.error) throw created.error;
  project = created.data.id as string;
  const added = await owner.client.from('project_members').insert({ project_id: project, user_id: reviewer.id, role: 'reviewer', status: 'active' });
  if (added.error) throw added.error;
}, 90_000);
afterAll(() => server?.stop());

let stamp = Date.UTC(2026, 0, 1);
function mark(id: string, over: Partial<Annotation> = {}): Annotation {
  stamp += 1000;
  const at = new Date(stamp).toISOString();
  return rectMarkup(id, {
    geometry: {
      type: 'rect',
      points: [
        { x: 0, y: 0 },
        { x: 10, y: 10 },
      ],
    },
    createdAt: at,
    updatedAt: at,
    ...over,
  });
}

const persist = (user: User, sheetId: string, records: Annotation[], extra: { mode?: 'server-diff' | string[]; known?: Set<string> } = {}) =>
  persistMarkups(user.client, { sheetId, projectId: project, records, userId: user.id, ...extra });

const liveIds = async (sheetId: string) => (await loadSheetMarkups(owner.client, sheetId)).map((a) => a.id).sort();

describe('persistMarkups', () => {
  it('server-diff writes the list and soft-deletes only own rows it no longer holds', async () => {
    const sheet = await newSheet();
    const first = await persist(owner, sheet, [mark('a'), mark('b')]);
    expect(first).toMatchObject({ upserted: 2, softDeleted: 0 });
    await persist(reviewer, sheet, [mark('r')]);
    const second = await persist(owner, sheet, [mark('a')]);
    expect(second).toMatchObject({ upserted: 1, softDeleted: 1 });
    expect(await liveIds(sheet)).toEqual(['a', 'r']);
    expect(await persistMarkups(owner.client, { sheetId: sheet, projectId: project, records: [], userId: null })).toMatchObject({ softDeleted: 0 });
    expect(await liveIds(sheet)).toEqual(['a', 'r']);
  });

  it('an explicit list deletes exactly those ids, minus those just written, and only the caller’s', async () => {
    const sheet = await newSheet();
    await persist(owner, sheet, [mark('a'), mark('b'), mark('c')]);
    await persist(reviewer, sheet, [mark('r')]);
    const result = await persist(owner, sheet, [mark('a')], { mode: ['a', 'b', 'r'] });
    expect(result).toMatchObject({ upserted: 1, softDeleted: 1 });
    expect(await liveIds(sheet)).toEqual(['a', 'c', 'r']);
  });

  it('leaves a row made by another window of the same user after this view loaded', async () => {
    const sheet = await newSheet();
    await persist(owner, sheet, [mark('a')]);
    const known = new Set((await loadSheetMarkups(owner.client, sheet)).map((a) => a.id)); // window 1 loads
    await persist(owner, sheet, [mark('a'), mark('from-window-2')]); // window 2 draws
    const result = await persist(owner, sheet, [mark('a'), mark('w1')], { known: new Set([...known, 'w1']) });
    expect(result.softDeleted).toBe(0);
    expect(await liveIds(sheet)).toEqual(['a', 'from-window-2', 'w1']);
  });

  it('revives a row deleted at once when the undone markup is saved again, keeping the row id', async () => {
    const sheet = await newSheet();
    const a = mark('a');
    const written = await persist(owner, sheet, [a]);
    expect(await softDeleteByAnn(owner.client, sheet, ['a', 'never-stored'])).toBe(1);
    expect(await liveIds(sheet)).toEqual([]);
    const again = await persist(owner, sheet, [a]);
    expect(again.upsertedIds).toEqual(written.upsertedIds);
    expect(await liveIds(sheet)).toEqual(['a']);
    expect(await countSheetRows(owner.client, sheet)).toBe(1);
  });

  it('saves an owner edit of a member’s markup in place, and refuses it to others', async () => {
    const sheet = await newSheet();
    await persist(reviewer, sheet, [mark('r')]);
    const moved = mark('r', {
      geometry: {
        type: 'rect',
        points: [
          { x: 5, y: 5 },
          { x: 9, y: 9 },
        ],
      },
      author: reviewer.id,
    });
    expect(await saveOwnerEdit(owner.client, sheet, moved)).toBe(1);
    const [row] = await loadSheetMarkups(owner.client, sheet);
    expect(row).toMatchObject({
      author: reviewer.id,
      geometry: {
        points: [
          { x: 5, y: 5 },
          { x: 9, y: 9 },
        ],
      },
    });
    await expect(saveOwnerEdit(reviewer.client, sheet, mark('r'))).rejects.toThrow();
  });
});

describe('leave save', () => {
  it('writes new and changed markups in one request and revives an own deleted row', async () => {
    const sheet = await newSheet();
    await persist(owner, sheet, [mark('gone')]);
    await softDeleteByAnn(owner.client, sheet, ['gone']);
    const token = (await owner.client.auth.getSession()).data.session!.access_token;
    sendLeaveSave({ url: server.url, publishableKey, accessToken: () => token }, sheet, project, [mark('gone'), mark('fresh')]);
    await expect.poll(() => liveIds(sheet)).toEqual(['fresh', 'gone']);
  });
});

describe('publish and review', () => {
  it('counts the rows the server changed and reviews published rows of the open sheet only', async () => {
    const sheet = await newSheet();
    const other = await newSheet();
    await persist(owner, sheet, [mark('a'), mark('b')]);
    await persist(owner, other, [mark('a')]);
    expect(await publishByAnn(owner.client, sheet, ['a', 'b', 'missing'], true)).toBe(2);
    expect(await publishByAnn(owner.client, other, ['a'], true)).toBe(1);
    expect(await setReviewOfPublished(reviewer.client, sheet, ['a'], 'approved')).toBe(1);
    const [onOther] = await loadSheetMarkups(owner.client, other);
    expect(onOther!.reviewStatus).toBe('none');
    expect((await loadSheetMarkups(owner.client, sheet)).find((x) => x.id === 'a')!.reviewStatus).toBe('approved');
    expect(await publishByAnn(owner.client, sheet, ['b'], false)).toBe(1);
    expect(await setReviewOfPublished(reviewer.client, sheet, ['b'], 'rejected')).toBe(0);
  });

  it('auto-share publishes new and published markups but leaves a retracted one private', async () => {
    const sheet = await newSheet();
    const callbacks = sheetPersistence(owner.client, { sheetId: sheet, projectId: project, userId: owner.id });
    await callbacks.onAutoShareMarkups!([mark('kept-private'), mark('shared')]);
    const loaded = await loadSheetMarkups(owner.client, sheet);
    expect(loaded.map((a) => a.visibility)).toEqual(['published', 'published']);
    expect(await callbacks.onPublishMarkups!(['kept-private'], false)).toBe(1);
    const retracted = loaded.map((a) => (a.id === 'kept-private' ? { ...a, visibility: 'private' as const } : a));
    await callbacks.onAutoShareMarkups!([...retracted, mark('fresh')]);
    const visibility = Object.fromEntries((await loadSheetMarkups(owner.client, sheet)).map((a) => [a.id, a.visibility]));
    expect(visibility).toEqual({ 'kept-private': 'private', shared: 'published', fresh: 'published' });
  });
});

describe('backfill', () => {
  it('imports embedded markups once into a sheet without rows, unattributed', async () => {
    const sheet = await newSheet();
    const embedded = [mark('e1', { layer: '설비' }), mark('e2', { reviewStatus: 'approved' })];
    expect(await backfillSheet(owner.client, sheet, async () => embedded)).toEqual({ migrated: 2, ran: true });
    const rows = (await loadSheetMarkups(owner.client, sheet)).sort((x, y) => x.id.localeCompare(y.id));
    expect(rows.map((a) => [a.id, a.author, a.layer ?? null, a.reviewStatus])).toEqual([
      ['e1', null, '설비', 'none'],
      ['e2', null, '기본', 'approved'],
    ]);
    expect(await backfillSheet(owner.client, sheet, async () => embedded)).toEqual({ migrated: 0, ran: false });
    const counted = await owner.client.from('sheets').select('markup_count').eq('id', sheet).single();
    expect(counted.data?.markup_count).toBe(2);
    expect(annotationToRow(rows[0]!, sheet, project).payload).not.toHaveProperty('author');
  });
});
