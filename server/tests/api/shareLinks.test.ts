// Sheet share links: who may make, list and revoke them, and what the share function shows to a
// holder of the link without an account.
import { beforeAll, describe, expect, it } from 'vitest';
import { drawable, projectTeam, sheetIn, useBackend, type ProjectTeam } from './fixture';

const backend = useBackend();
const PDF = new TextEncoder().encode('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n');

let team: ProjectTeam;
let sheet: string;

async function openShared(token: string): Promise<Response> {
  return fetch(`${backend.url}/functions/v1/share-sheet`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/json',
      apikey: backend.publishableKey,
      Authorization: `Bearer ${backend.publishableKey}`,
    },
    body: JSON.stringify({ token }),
  });
}

async function create(client = team.editor.client): Promise<{ token: string; id: string }> {
  const { data, error } = await client.rpc('create_sheet_share_token', {
    p_sheet_id: sheet,
    p_ttl_hours: 168,
  });
  if (error) throw new Error(error.message);
  return data as { token: string; id: string };
}

async function markup(annId: string, publish: boolean, remove = false) {
  const { data, error } = await team.editor.client
    .from('markups')
    .insert({
      sheet_id: sheet,
      project_id: team.project,
      ann_id: annId,
      kind: 'rect',
      payload: drawable(annId),
      page_index: 0,
    })
    .select('id')
    .single();
  if (error) throw new Error(error.message);
  if (publish)
    await team.editor.client.rpc('publish_markups', {
      p_ids: [data.id],
      p_publish: true,
    });
  if (remove) await team.editor.client.rpc('soft_delete_markups', { p_ids: [data.id] });
}

beforeAll(async () => {
  team = await projectTeam(backend);
  const path = `${team.project}/shared.pdf`;
  const uploaded = await team.owner.client.storage.from('drawings').upload(path, new Blob([PDF], { type: 'application/pdf' }));
  expect(uploaded.error).toBeNull();
  sheet = await sheetIn(team.owner, team.project, {
    storage_path: path,
    file_type: 'pdf',
    page_count: 1,
  });
  await Promise.all([markup('public', true), markup('draft', false), markup('gone', true, true)]);
});

describe('making links', () => {
  it('is for owners and editors; viewers and strangers are refused and see no links', async () => {
    const viewer = await team.viewer.client.rpc('create_sheet_share_token', {
      p_sheet_id: sheet,
    });
    expect(viewer.error?.message).toBe('도면을 공유할 권한이 없습니다.');
    const stranger = await team.stranger.client.rpc('create_sheet_share_token', { p_sheet_id: sheet });
    expect(stranger.error).not.toBeNull();
    const made = await create();
    expect(made.token.length).toBeGreaterThan(30);
    const listed = await team.editor.client.from('share_links').select('*').eq('target_sheet_id', sheet);
    expect(listed.data!.find((row) => row.id === made.id)).toMatchObject({
      target_sheet_id: sheet,
      revoked_at: null,
      token_digest: null,
    });
    expect(JSON.stringify(listed.data)).not.toContain(made.token);
    expect((await team.viewer.client.from('share_links').select('id').eq('target_sheet_id', sheet)).data).toEqual([]);
    expect(
      (
        await team.viewer.client.rpc('revoke_sheet_share_token', {
          p_id: made.id,
        })
      ).error,
    ).not.toBeNull();
  });

  it('refuses a lifetime outside 1 hour to 90 days', async () => {
    const { error } = await team.owner.client.rpc('create_sheet_share_token', {
      p_sheet_id: sheet,
      p_ttl_hours: 0,
    });
    expect(error?.message).toBe('공유 링크의 유효 기간이 올바르지 않습니다.');
  });
});

describe('opening a link', () => {
  it('shows the sheet with its published, live markups only, and a file address that works', async () => {
    const { token } = await create();
    const response = await openShared(token);
    expect(response.status).toBe(200);
    const shared = (await response.json()) as {
      sheetName: string;
      projectName: string;
      fileType: string;
      signedUrl: string;
      markups: Array<{ ann_id: string }>;
    };
    expect(shared).toMatchObject({
      sheetName: 'A-101',
      projectName: 'Site A',
      fileType: 'pdf',
    });
    expect(shared.markups.map((m) => m.ann_id)).toEqual(['public']);
    const file = await fetch(shared.signedUrl);
    expect(file.status).toBe(200);
    expect(new Uint8Array(await file.arrayBuffer())).toEqual(PDF);
    // The share page itself, as a browser asks for it: its token never reaches the server's log.
    expect((await fetch(`${backend.url}/share/${token}`)).status).toBe(200);
    // The line is written just after the answer.
    await expect.poll(() => backend.server.output()).toContain('path=/share/');
    expect(backend.server.output()).not.toContain(token);
  });

  it('opens nothing once revoked, and nothing for an unknown token, alike', async () => {
    const { token, id } = await create(team.owner.client);
    expect((await openShared(token)).status).toBe(200);
    expect((await team.owner.client.rpc('revoke_sheet_share_token', { p_id: id })).error).toBeNull();
    const revoked = await openShared(token);
    const unknown = await openShared('not-a-token');
    expect([revoked.status, unknown.status]).toEqual([404, 404]);
    expect(await revoked.json()).toMatchObject({
      message: '유효하지 않거나 만료된 링크입니다',
    });
  });

  it('revoking one link leaves the other working', async () => {
    const [first, second] = [await create(), await create()];
    await team.editor.client.rpc('revoke_sheet_share_token', {
      p_id: first.id,
    });
    expect((await openShared(first.token)).status).toBe(404);
    expect((await openShared(second.token)).status).toBe(200);
  });
});
