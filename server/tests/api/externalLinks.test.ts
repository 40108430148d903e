// External response links: made and revoked by the target's managers, stored as digests, and every
// anonymous call checks the token again (revoked, expired, view-only, another target's). Files come
// only through paths issued to the same link, checked by content on arrival.
import { beforeAll, describe, expect, it } from 'vitest';
import { databaseSql, projectWith, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

let owner: TestUser;
let editor: TestUser;
let reviewer: TestUser;
let project: string;
let sheet: string;

type Row = Record<string, unknown>;
type Kind = 'rfi' | 'submittal' | 'issue';

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);

async function ok(user: TestUser, name: string, args: Row): Promise<Row> {
  const { data, error } = await user.client.rpc(name, args);
  if (error || !data) throw new Error(`${name}: ${error?.message}`);
  return data as Row;
}

async function target(kind: Kind): Promise<string> {
  if (kind === 'rfi') return (await ok(editor, 'create_rfi_v2', { p_project: project, p_subject: '기초 철근 간격' })).id as string;
  if (kind === 'submittal') return (await ok(editor, 'create_submittal', { p_project: project, p_title: '철골 제작도' })).id as string;
  return (await ok(editor, 'create_issue', { p_sheet: sheet, p_page: 0, p_x: 1, p_y: 1, p_title: '균열' })).id as string;
}

async function link(kind: Kind, scope = 'respond', on?: string): Promise<{ token: string; id: string; target: string }> {
  const id = on ?? (await target(kind));
  const made = await ok(editor, 'create_external_token', {
    p_target_kind: kind,
    p_target_id: id,
    p_scope: scope,
    p_email: ' sub@example.com ',
    p_ttl_hours: 24,
  });
  return { token: made.token as string, id: made.id as string, target: id };
}

const anon = (name: string, args: Row) => backend.anon().rpc(name, args);

const respondArgs: Record<Kind, Row> = {
  rfi: { p_answer: '간격 200mm로 시공' },
  submittal: { p_comment: '조건부 승인합니다', p_disposition: 'approvedAsNoted' },
  issue: { p_comment: '보수 완료' },
};
const respond = (kind: Kind, token: string) => anon(`external_respond_${kind}`, { p_token: token, ...respondArgs[kind] });

async function tokenRow(id: string): Promise<Row> {
  const { data } = await owner.client.from('external_tokens').select('*').eq('id', id).single();
  return data as Row;
}

beforeAll(async () => {
  [owner, editor, reviewer] = await Promise.all([backend.user('Owner'), backend.user('Editor'), backend.user('Reviewer')]);
  project = await projectWith(owner, [
    [editor, 'editor'],
    [reviewer, 'reviewer'],
  ]);
  sheet = await sheetIn(owner, project);
});

describe('making and listing links', () => {
  it('takes the manager right of the target and never shows the token again', async () => {
    const rfi = await target('rfi');
    const refused = await reviewer.client.rpc('create_external_token', { p_target_kind: 'rfi', p_target_id: rfi, p_scope: 'respond' });
    expect(refused.error?.code).toBe('42501');
    const unknown = await editor.client.rpc('create_external_token', { p_target_kind: 'rfq', p_target_id: rfi, p_scope: 'respond' });
    expect(unknown.error).not.toBeNull();
    const { token, id } = await link('rfi', 'respond', rfi);
    expect(token.length).toBeGreaterThan(30);
    const listed = await reviewer.client.from('external_tokens').select('*').eq('target_id', rfi);
    expect(listed.data).toHaveLength(1);
    expect(JSON.stringify(listed.data)).not.toContain(token);
    expect(listed.data![0]).toMatchObject({ id, scope: 'respond', email: 'sub@example.com', used_at: null });
    expect((await reviewer.client.from('external_tokens').select('token_digest')).error).not.toBeNull();
    expect((await reviewer.client.rpc('revoke_external_token', { p_id: id })).error?.code).toBe('42501');
  });
});

describe('anonymous calls check the token every time', () => {
  it('a plain GET of the page does not mark the link viewed; redeeming does', async () => {
    const { token, id } = await link('rfi');
    // The page itself (index.html when the client is built) is a plain file: no call reaches the link.
    const page = await fetch(`${backend.url}/external/${token}`);
    expect(page.status).toBeLessThan(500);
    expect((await tokenRow(id)).used_at).toBeNull();
    const { data, error } = await anon('redeem_external_token', { p_token: token });
    expect(error).toBeNull();
    expect(data).toMatchObject({ token_scope: 'respond', project_name: 'Site A', rfi: { subject: '기초 철근 간격', answer: null } });
    expect((await tokenRow(id)).used_at).toBeTruthy();
    expect(backend.server.output()).not.toContain(token);
  });

  it.each(['rfi', 'submittal', 'issue'] as const)('%s: revoked, expired, view-only and foreign tokens are refused', async (kind) => {
    const revoked = await link(kind);
    expect((await editor.client.rpc('revoke_external_token', { p_id: revoked.id })).error).toBeNull();
    const expired = await link(kind);
    databaseSql(backend, `UPDATE external_tokens SET expires_at = '2020-01-01T00:00:00.000000Z' WHERE id = '${expired.id}'`);
    const viewOnly = await link(kind, 'view');
    const foreign = await link(kind === 'rfi' ? 'issue' : 'rfi');
    const outcome = async (token: string) => {
      const redeemed = (await anon('redeem_external_token', { p_token: token })).error === null;
      const answered = (await respond(kind, token)).error === null;
      return { redeemed, answered };
    };
    expect({
      revoked: await outcome(revoked.token),
      expired: await outcome(expired.token),
      viewOnly: await outcome(viewOnly.token),
      foreign: await outcome(foreign.token),
      unknown: await outcome('no-such-token'),
    }).toEqual({
      revoked: { redeemed: false, answered: false },
      expired: { redeemed: false, answered: false },
      viewOnly: { redeemed: true, answered: false },
      foreign: { redeemed: true, answered: false },
      unknown: { redeemed: false, answered: false },
    });
    const refusal = await anon('redeem_external_token', { p_token: revoked.token });
    expect(refusal.error?.message).toBe('유효하지 않거나 만료된 링크입니다.');
  });

  it.each(['rfi', 'submittal', 'issue'] as const)('%s: one answer per link, recorded for the project', async (kind) => {
    const { token, id, target: item } = await link(kind);
    const first = await respond(kind, token);
    expect(first.error).toBeNull();
    expect((await respond(kind, token)).error).not.toBeNull();
    expect((await tokenRow(id)).responded_at).toBeTruthy();
    if (kind === 'rfi') {
      expect((first.data as Row).rfi).toMatchObject({ status: 'answered', answer: '간격 200mm로 시공' });
    } else if (kind === 'submittal') {
      const reviews = await owner.client.from('submittal_reviews').select('reviewer, ext_email, response, comment').eq('item_id', item);
      expect(reviews.data).toEqual([{ reviewer: null, ext_email: 'sub@example.com', response: 'approvedAsNoted', comment: '조건부 승인합니다' }]);
    } else {
      const comments = await owner.client.from('issue_comments').select('body').eq('issue_id', item);
      expect(comments.data).toEqual([{ body: '보수 완료' }]);
    }
    const notified = await editor.client.from('notifications').select('kind').eq('kind', 'external');
    expect(notified.data!.length).toBeGreaterThan(0);
  });

  it('an RFI that already has its answer takes none through a link', async () => {
    const { token, target: rfi } = await link('rfi');
    await ok(editor, 'answer_rfi', { p_id: rfi, p_answer: '내부 회신' });
    expect((await respond('rfi', token)).error?.message).toBe('현재 회신을 받을 수 있는 상태가 아닙니다.');
  });
});

describe('files through a link', () => {
  const issue = (token: string, contentType: string) => backend.anon().functions.invoke('external-upload', { body: { token, contentType } });

  async function uploaded(token: string, contentType: string, bytes: Uint8Array<ArrayBuffer>): Promise<{ path: string; stored: boolean }> {
    const { data, error } = await issue(token, contentType);
    if (error) throw new Error(`external-upload: ${error.message}`);
    const { path, token: uploadToken } = data as { path: string; token: string };
    const put = await backend
      .anon()
      .storage.from('drawings')
      .uploadToSignedUrl(path, uploadToken, new Blob([bytes], { type: contentType }));
    return { path, stored: put.error === null };
  }

  it('issues paths only to answering links, for accepted types', async () => {
    const viewOnly = await link('submittal', 'view');
    expect((await issue(viewOnly.token, 'application/pdf')).error).not.toBeNull();
    const issueLink = await link('issue');
    expect((await issue(issueLink.token, 'application/pdf')).error).not.toBeNull(); // photos only
    expect((await issue(issueLink.token, 'text/html')).error).not.toBeNull();
    expect((await issue('no-such-token', 'image/png')).error).not.toBeNull();
    const { data } = await issue(issueLink.token, 'image/png');
    expect((data as { path: string }).path).toMatch(new RegExp(`^${project}/issue_${issueLink.target}__[0-9a-f-]+\\.png$`));
  });

  it('checks the bytes on arrival and attaches only paths issued to the same link, once', async () => {
    const { token, target: item } = await link('submittal');
    const other = await link('submittal');
    expect((await uploaded(token, 'image/png', new Uint8Array(new TextEncoder().encode('<svg onload=alert(1)>')))).stored).toBe(false);
    const good = await uploaded(token, 'image/png', PNG);
    expect(good.stored).toBe(true);
    const otherFile = await uploaded(other.token, 'image/png', PNG);

    const attach = (withToken: string, path: string) => anon('external_attach_submittal', { p_token: withToken, p_path: path, p_caption: 'photo.png' });
    const drawing = `${project}/${sheet}__v1.pdf`;
    expect((await attach(token, drawing)).error?.message).toBe('이 링크로 올린 파일이 아닙니다.');
    expect((await attach(token, otherFile.path)).error).not.toBeNull();
    expect((await attach(token, good.path)).error).toBeNull();
    expect((await attach(token, good.path)).error).not.toBeNull();
    const files = await owner.client.from('submittal_attachments').select('storage_path, ext_email, caption').eq('item_id', item);
    expect(files.data).toEqual([{ storage_path: good.path, ext_email: 'sub@example.com', caption: 'photo.png' }]);

    // After the answer the link is used up: no more files.
    await respond('submittal', token);
    expect((await issue(token, 'image/png')).error).not.toBeNull();
  });
});
