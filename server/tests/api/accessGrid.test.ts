// Who may do what, on every path: each role and outsider tries each action through REST,
// procedures, storage and realtime, and the outcome must be what the capability table says
// (server/src/access/capability_table.json, the table the server and the client both read).
import { createClient, type RealtimeChannel, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import table from '../../src/access/capability_table.json';
import { clientOptions, drawable, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

type Role = 'owner' | 'editor' | 'reviewer' | 'viewer';
const PRINCIPALS = ['owner', 'editor', 'reviewer', 'viewer', 'nonMember', 'anonymous'] as const;
type Principal = (typeof PRINCIPALS)[number];
type Outcomes = Record<Principal, boolean>;

/** What the table grants: a role holds a capability when listed; outsiders hold none. */
function granted(capability: string): Outcomes {
  const row = table.capabilities.find((entry) => entry.name === capability);
  if (!row) throw new Error(`no capability ${capability} in the table`);
  return Object.fromEntries(PRINCIPALS.map((p) => [p, (row.roles as string[]).includes(p)])) as Outcomes;
}

interface Actor {
  principal: Principal;
  client: SupabaseClient;
  user?: TestUser;
}

let team: Record<Principal, Actor>;
let author: TestUser; // an editor whose markups are "another member's" for every actor
let spare: TestUser; // a viewer whose role the actors try to change
let project: string;
let sheet: string;
let projectName: string;
const pdf = () =>
  new Blob([new TextEncoder().encode('%PDF-1.4\n%%EOF\n')], {
    type: 'application/pdf',
  });
let serial = 0;
const unique = (prefix: string) => `${prefix}-${Date.now().toString(36)}-${(serial += 1)}`;

beforeAll(async () => {
  const [owner, editor, reviewer, viewer, nonMember] = await Promise.all([
    backend.user('Owner'),
    backend.user('Editor'),
    backend.user('Reviewer'),
    backend.user('Viewer'),
    backend.user('Outsider'),
  ]);
  [author, spare] = await Promise.all([backend.user('Author'), backend.user('Spare')]);
  project = await projectWith(owner, [
    [editor, 'editor'],
    [reviewer, 'reviewer'],
    [viewer, 'viewer'],
    [author, 'editor'],
    [spare, 'viewer'],
  ]);
  projectName = 'Site A';
  sheet = await sheetIn(owner, project);
  const users: Record<Exclude<Principal, 'anonymous'>, TestUser> = {
    owner,
    editor,
    reviewer,
    viewer,
    nonMember,
  };
  team = Object.fromEntries(
    PRINCIPALS.map((p) => [p, p === 'anonymous' ? { principal: p, client: backend.anon() } : { principal: p, client: users[p].client, user: users[p] }]),
  ) as Record<Principal, Actor>;
});

/** Runs the attempt once per principal, each on its own fresh fixture. */
async function outcomes<F>(fixture: () => Promise<F>, attempt: (actor: Actor, made: F) => Promise<boolean>): Promise<Outcomes> {
  const result = {} as Outcomes;
  for (const principal of PRINCIPALS) result[principal] = await attempt(team[principal], await fixture());
  return result;
}

async function rpcCount(client: SupabaseClient, name: string, args: Record<string, unknown>): Promise<number> {
  const { data, error } = await client.rpc(name, args);
  return error ? 0 : Number(data);
}

// ---- fixtures ----------------------------------------------------------------------------

/** A markup of the author, published or private; returns its annotation and row ids. */
async function authorMarkup(published: boolean, onSheet = sheet): Promise<{ ann: string; id: string }> {
  const ann = unique('m');
  const { data, error } = await author.client
    .from('markups')
    .insert({
      sheet_id: onSheet,
      project_id: project,
      ann_id: ann,
      kind: 'rect',
      payload: drawable(ann),
      page_index: 0,
    })
    .select('id')
    .single();
  if (error || !data) throw new Error(`markup: ${error?.message}`);
  if (published) {
    const shared = await author.client.rpc('publish_markups', {
      p_ids: [data.id],
      p_publish: true,
    });
    if (shared.error) throw new Error(`publish: ${shared.error.message}`);
  }
  return { ann, id: data.id as string };
}

/** An inspection item and an RFI of the owner, for actors to act on. */
async function ownerIssue(): Promise<string> {
  const { data, error } = await team.owner.client.rpc('create_issue', {
    p_sheet: sheet,
    p_page: 0,
    p_x: 1,
    p_y: 1,
    p_title: unique('i'),
    p_desc: null,
    p_priority: null,
    p_assignee: null,
    p_due: null,
  });
  if (error) throw new Error(`issue: ${error.message}`);
  return (data as { id: string }).id;
}

async function ownerRfi(): Promise<string> {
  const { data, error } = await team.owner.client.rpc('create_rfi_v2', {
    p_project: project,
    p_subject: unique('r'),
  });
  if (error) throw new Error(`rfi: ${error.message}`);
  return (data as { id: string }).id;
}

async function ownerSubmittal(): Promise<string> {
  const { data, error } = await team.owner.client.rpc('create_submittal', { p_project: project, p_title: unique('s') });
  if (error) throw new Error(`submittal: ${error.message}`);
  return (data as { id: string }).id;
}

async function ownerChangeOrder(): Promise<string> {
  const { data, error } = await team.owner.client.rpc('create_change_order', { p_project: project, p_title: unique('c') });
  if (error) throw new Error(`change order: ${error.message}`);
  return (data as { id: string }).id;
}

/** An imported markup without an author: every actor's own. */
async function unownedMarkup(): Promise<{ ann: string; id: string }> {
  const ann = unique('imp');
  const added = await team.owner.client.rpc('backfill_markup', {
    p_sheet: sheet,
    p_ann_id: ann,
    p_kind: 'rect',
    p_payload: drawable(ann),
    p_page_index: 0,
    p_layer: null,
    p_review_status: null,
    p_author: null,
  });
  if (added.error) throw new Error(`backfill: ${added.error.message}`);
  const { data } = await backend.operator().from('markups').select('id').eq('sheet_id', sheet).eq('ann_id', ann).single();
  return { ann, id: data!.id as string };
}

const freshSheet = (fields: Record<string, unknown> = {}) => sheetIn(team.owner.user!, project, fields);

// ---- REST and procedures -----------------------------------------------------------------

interface Cell {
  action: string;
  capability: string;
  run: () => Promise<Outcomes>;
}

const restAndRpc: Cell[] = [
  {
    action: 'REST: read a sheet',
    capability: 'view',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => ((await client.from('sheets').select('id').eq('id', sheet)).data ?? []).length === 1,
      ),
  },
  {
    action: "REST: read the project's members",
    capability: 'view',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => ((await client.from('project_members').select('id').eq('project_id', project)).data ?? []).length > 0,
      ),
  },
  {
    action: "REST: read another member's published markup",
    capability: 'view',
    run: () =>
      outcomes(
        () => authorMarkup(true),
        async ({ client }, m) => ((await client.from('markups').select('id').eq('id', m.id)).data ?? []).length === 1,
      ),
  },
  {
    action: "REST: read another member's private markup",
    capability: 'readPrivateMarkups',
    run: () =>
      outcomes(
        () => authorMarkup(false),
        async ({ client }, m) => ((await client.from('markups').select('id').eq('id', m.id)).data ?? []).length === 1,
      ),
  },
  {
    action: 'REST: add a sheet (upload)',
    capability: 'uploadSheets',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => {
          const { error } = await client.from('sheets').insert({
            project_id: project,
            name: 'N',
            sheet_no: unique('S'),
            version_no: 1,
          });
          return !error;
        },
      ),
  },
  {
    action: "REST: change a sheet's details",
    capability: 'uploadSheets',
    run: () =>
      outcomes(
        () => freshSheet(),
        async ({ client }, id) => ((await client.from('sheets').update({ name: 'Renamed' }).eq('id', id).select('id')).data ?? []).length === 1,
      ),
  },
  {
    action: 'REST: delete a sheet',
    capability: 'deleteSheets',
    run: () =>
      outcomes(
        () => freshSheet(),
        async ({ client }, id) => ((await client.from('sheets').delete().eq('id', id).select('id')).data ?? []).length === 1,
      ),
  },
  {
    action: 'REST: add a sheet tag',
    capability: 'uploadSheets',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => !(await client.from('project_tags').insert({ project_id: project, name: unique('t') })).error,
      ),
  },
  {
    action: 'REST: add a member group',
    capability: 'manageGroups',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => !(await client.from('project_groups').insert({ project_id: project, name: unique('g') })).error,
      ),
  },
  {
    action: 'REST: draw a markup',
    capability: 'editMarkup',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => {
          const ann = unique('d');
          const { error } = await client.from('markups').insert({
            sheet_id: sheet,
            project_id: project,
            ann_id: ann,
            kind: 'rect',
            payload: drawable(ann),
            page_index: 0,
          });
          return !error;
        },
      ),
  },
  {
    action: "REST: edit one's own markup",
    capability: 'editMarkup',
    run: () =>
      outcomes(
        unownedMarkup,
        async ({ client }, m) => ((await client.from('markups').update({ layer: 'edited' }).eq('id', m.id).select('id')).data ?? []).length === 1,
      ),
  },
  {
    action: "RPC: delete one's own markup",
    capability: 'editMarkup',
    run: () =>
      outcomes(
        unownedMarkup,
        async ({ client }, m) =>
          (await rpcCount(client, 'soft_delete_markups_by_ann', {
            p_sheet: sheet,
            p_ann_ids: [m.ann],
          })) === 1,
      ),
  },
  {
    action: "RPC: publish one's own markup",
    capability: 'editMarkup',
    run: () =>
      outcomes(
        unownedMarkup,
        async ({ client }, m) =>
          (await rpcCount(client, 'publish_markups_by_ann', {
            p_sheet: sheet,
            p_ann_ids: [m.ann],
            p_publish: true,
          })) === 1,
      ),
  },
  {
    action: "RPC: retract another member's published markup",
    capability: 'publishMarkups',
    run: () =>
      outcomes(
        () => authorMarkup(true),
        async ({ client }, m) =>
          (await rpcCount(client, 'publish_markups', {
            p_ids: [m.id],
            p_publish: false,
          })) === 1,
      ),
  },
  {
    action: "RPC: set the review status of another member's published markup",
    capability: 'reviewMarkups',
    run: () =>
      outcomes(
        () => authorMarkup(true),
        async ({ client }, m) =>
          (await rpcCount(client, 'set_markup_review', {
            p_ids: [m.id],
            p_status: 'approved',
          })) === 1,
      ),
  },
  {
    action: "RPC: change another member's markup",
    capability: 'editAnyMarkup',
    run: () =>
      outcomes(
        () => authorMarkup(true),
        async ({ client }, m) =>
          (await rpcCount(client, 'update_markup_content_by_ann', {
            p_sheet: sheet,
            p_ann_id: m.ann,
            p_payload: drawable(m.ann, { label: 'moved' }),
            p_kind: 'rect',
            p_page_index: 0,
            p_layer: '기본',
          })) === 1,
      ),
  },
  {
    action: "RPC: delete another member's markup",
    capability: 'editAnyMarkup',
    run: () =>
      outcomes(
        () => authorMarkup(true),
        async ({ client }, m) => (await rpcCount(client, 'soft_delete_markups', { p_ids: [m.id] })) === 1,
      ),
  },
  {
    action: 'RPC: calibrate a page',
    capability: 'calibrate',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) =>
          !(
            await client.rpc('set_sheet_calibration', {
              p_sheet: sheet,
              p_page: 0,
              p_cal: { pdfPointsPerMm: 2.835 },
            })
          ).error,
      ),
  },
  {
    action: 'RPC: lock a sheet',
    capability: 'lockSheets',
    run: () =>
      outcomes(
        () => freshSheet(),
        async ({ client }, id) => !(await client.rpc('lock_sheet', { p_sheet: id, p_locked: true })).error,
      ),
  },
  {
    action: 'RPC: publish a sheet version',
    capability: 'uploadSheets',
    run: () =>
      outcomes(
        () => freshSheet({ is_current: false }),
        async ({ client }, id) => !(await client.rpc('publish_sheet_version', { p_new_sheet: id })).error,
      ),
  },
  {
    action: 'RPC: carry markups forward to a new version',
    capability: 'uploadSheets',
    run: () =>
      outcomes(
        async () => {
          const chain = unique('C');
          const from = await freshSheet({ sheet_no: chain, version_no: 1 });
          const to = await freshSheet({
            sheet_no: chain,
            version_no: 2,
            is_current: false,
          });
          return { from, to };
        },
        async ({ client }, { from, to }) =>
          !(
            await client.rpc('carry_forward_markups', {
              p_from_sheet: from,
              p_to_sheet: to,
            })
          ).error,
      ),
  },
  {
    action: 'REST: invite someone',
    capability: 'invite',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) =>
          !(
            await client.from('invitations').insert({
              project_id: project,
              email: `${unique('i')}@example.com`,
              role: 'viewer',
            })
          ).error,
      ),
  },
  {
    action: "REST: change a member's role",
    capability: 'manageMembers',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => {
          const { data } = await client.from('project_members').update({ role: 'viewer' }).eq('project_id', project).eq('user_id', spare.id).select('id');
          return (data ?? []).length === 1;
        },
      ),
  },
  {
    action: "REST: change the project's settings",
    capability: 'editSettings',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => ((await client.from('projects').update({ name: projectName }).eq('id', project).select('id')).data ?? []).length === 1,
      ),
  },
  {
    action: 'REST: delete the project',
    capability: 'deleteProject',
    run: () =>
      outcomes(
        () =>
          projectWith(team.owner.user!, [
            [team.editor.user!, 'editor'],
            [team.reviewer.user!, 'reviewer'],
            [team.viewer.user!, 'viewer'],
          ]),
        // Each actor tries on a project of its own, in which it holds its role.
        async ({ client }, id) => ((await client.from('projects').delete().eq('id', id).select('id')).data ?? []).length === 1,
      ),
  },
  {
    action: 'RPC: pin an inspection item',
    capability: 'manageIssues',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) =>
          !(
            await client.rpc('create_issue', {
              p_sheet: sheet,
              p_page: 0,
              p_x: 1,
              p_y: 1,
              p_title: unique('i'),
              p_desc: null,
              p_priority: null,
              p_assignee: null,
              p_due: null,
            })
          ).error,
      ),
  },
  {
    action: 'REST: comment on an inspection item',
    capability: 'inspectIssues',
    run: () =>
      outcomes(
        async () => (await ownerIssue()) as string,
        async ({ client }, issue) => !(await client.from('issue_comments').insert({ issue_id: issue, project_id: project, body: 'ok' })).error,
      ),
  },
  {
    action: 'RPC: create an RFI',
    capability: 'answerRfis',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) =>
          !(
            await client.rpc('create_rfi_v2', {
              p_project: project,
              p_subject: unique('r'),
            })
          ).error,
      ),
  },
  {
    action: "RPC: set an RFI's ball-in-court",
    capability: 'manageRfis',
    run: () =>
      outcomes(
        async () => (await ownerRfi()) as string,
        async ({ client }, rfi) => !(await client.rpc('set_rfi_ball', { p_id: rfi, p_ball: null })).error,
      ),
  },
  {
    action: 'REST: delete an RFI',
    capability: 'deleteRfis',
    run: () =>
      outcomes(
        async () => (await ownerRfi()) as string,
        async ({ client }, rfi) => ((await client.from('rfis').delete().eq('id', rfi).select('id')).data ?? []).length === 1,
      ),
  },
  {
    action: 'RPC: create a submittal',
    capability: 'collaborateSubmittals',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) => !(await client.rpc('create_submittal', { p_project: project, p_title: unique('s') })).error,
      ),
  },
  {
    action: "RPC: set a submittal's ball-in-court",
    capability: 'manageSubmittals',
    run: () =>
      outcomes(
        async () => ownerSubmittal(),
        async ({ client }, item) => !(await client.rpc('set_submittal_ball', { p_id: item, p_ball: null })).error,
      ),
  },
  {
    action: 'REST: delete a submittal',
    capability: 'deleteSubmittals',
    run: () =>
      outcomes(
        async () => ownerSubmittal(),
        async ({ client }, item) => ((await client.from('submittal_items').delete().eq('id', item).select('id')).data ?? []).length === 1,
      ),
  },
  {
    action: 'RPC: submit a change order for review',
    capability: 'manageChangeOrders',
    run: () =>
      outcomes(
        async () => ownerChangeOrder(),
        async ({ client }, order) => !(await client.rpc('set_change_order_status', { p_co_id: order, p_status: 'open', p_expected: 'draft' })).error,
      ),
  },
  {
    action: 'REST: delete a change order',
    capability: 'deleteChangeOrders',
    run: () =>
      outcomes(
        async () => ownerChangeOrder(),
        async ({ client }, order) => ((await client.from('change_orders').delete().eq('id', order).select('id')).data ?? []).length === 1,
      ),
  },
  {
    action: 'REST: write a daily log',
    capability: 'writeSiteForms',
    run: () =>
      outcomes(
        async () => null,
        async ({ client }) =>
          !(
            await client.from('daily_logs').insert({
              project_id: project,
              log_date: new Date(Date.UTC(2020, 0, 1 + (serial += 1))).toISOString().slice(0, 10),
              body: {},
            })
          ).error,
      ),
  },
  {
    action: 'storage: download a drawing file',
    capability: 'view',
    run: () =>
      outcomes(
        async () => {
          const path = `${project}/${unique('f')}.pdf`;
          const { error } = await team.owner.client.storage.from('drawings').upload(path, pdf());
          if (error) throw new Error(`upload: ${error.message}`);
          return path;
        },
        async ({ client }, path) => !(await client.storage.from('drawings').download(path)).error,
      ),
  },
  {
    action: 'storage: upload a drawing file',
    capability: 'uploadSheets',
    run: () =>
      outcomes(
        async () => `${project}/${unique('u')}.pdf`,
        async ({ client }, path) => !(await client.storage.from('drawings').upload(path, pdf())).error,
      ),
  },
];

describe('the capability table on REST, procedures and storage', () => {
  it.each(restAndRpc.map((cell) => [cell.action, cell] as const))('%s', async (_action, cell) => {
    expect({ action: cell.action, outcomes: await cell.run() }).toEqual({
      action: cell.action,
      outcomes: granted(cell.capability),
    });
  });
});

// ---- realtime ----------------------------------------------------------------------------

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];
const sockets: SupabaseClient[] = [];

async function live(actor: Actor): Promise<SupabaseClient> {
  const token = actor.user?.token;
  const client = createClient(backend.url, backend.publishableKey, {
    ...clientOptions,
    ...(token ? { accessToken: async () => token } : {}),
    realtime: { transport: WebSocket as unknown as Transport },
  });
  sockets.push(client);
  if (token) await client.realtime.setAuth(token);
  return client;
}

function joined(channel: RealtimeChannel): Promise<boolean> {
  return new Promise((resolve) =>
    channel.subscribe((status) => {
      if (status === 'SUBSCRIBED') resolve(true);
      else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT' || status === 'CLOSED') resolve(false);
    }),
  );
}

async function until(check: () => boolean, ms = 5000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!check() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 20));
}

afterAll(async () => {
  await Promise.all(sockets.map((client) => client.removeAllChannels()));
});

describe('the capability table on realtime', () => {
  it.each([
    ["join a sheet's live channel", () => `collab:sheet:${sheet}`],
    ["join a sheet's markup feed", () => `collab:markups:${sheet}`],
    ["join the project's sheet counts", () => `collab:sheet-counts:${project}`],
  ] as const)('realtime: %s', async (_action, topic) => {
    const result = {} as Outcomes;
    for (const principal of PRINCIPALS) {
      result[principal] = await joined(
        (await live(team[principal])).channel(topic(), {
          config: { private: true },
        }),
      );
    }
    expect(result).toEqual(granted('view'));
  });

  it('delivers a markup row change to whoever may read the row', async () => {
    const target = await freshSheet();
    const received = Object.fromEntries(PRINCIPALS.map((p) => [p, new Set<string>()])) as Record<Principal, Set<string>>;
    for (const principal of PRINCIPALS) {
      const channel = (await live(team[principal])).channel(`collab:markups:${target}`, { config: { private: true } }).on(
        'postgres_changes',
        {
          event: '*',
          schema: 'public',
          table: 'markups',
          filter: `sheet_id=eq.${target}`,
        },
        (change) => {
          const row = change.new as { ann_id?: string };
          if (row.ann_id) received[principal].add(row.ann_id);
        },
      );
      await joined(channel);
    }
    const shared = await authorMarkup(true, target);
    const kept = await authorMarkup(false, target);
    const expectedShared = granted('view');
    const expectedKept = granted('readPrivateMarkups');
    await until(() => PRINCIPALS.every((p) => received[p].has(shared.ann) === expectedShared[p] && received[p].has(kept.ann) === expectedKept[p]));
    await new Promise((resolve) => setTimeout(resolve, 300));
    const seen = (ann: string) => Object.fromEntries(PRINCIPALS.map((p) => [p, received[p].has(ann)]));
    expect({ published: seen(shared.ann), private: seen(kept.ann) }).toEqual({
      published: expectedShared,
      private: expectedKept,
    });
  });
});
