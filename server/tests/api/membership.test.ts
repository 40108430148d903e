import { beforeAll, describe, expect, it } from 'vitest';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { projectWith, useBackend, type TestUser } from './fixture';

const backend = useBackend();

type Role = 'editor' | 'reviewer' | 'viewer';

async function invite(owner: TestUser, project: string, email: string, role: Role = 'editor') {
  const { data, error } = await owner.client.from('invitations').insert({ project_id: project, email, role }).select('id, token, status, expires_at').single();
  if (error || !data) throw new Error(`invite: ${error?.message}`);
  return data as { id: string; token: string; status: string; expires_at: string };
}

async function memberRole(project: string, user: TestUser) {
  const { data } = await backend.operator().from('project_members').select('role, status').eq('project_id', project).eq('user_id', user.id);
  return data?.[0] ?? null;
}

function inviteLinkIn(mailTo: string): string {
  const outbox = join(backend.server.dataDir, 'outbox');
  const mail = readdirSync(outbox)
    .filter((name) => name.endsWith('.eml'))
    .map((name) => readFileSync(join(outbox, name), 'utf8'))
    .find((text) => text.includes(`To: ${mailTo}`));
  const link = mail?.match(/https?:\/\/\S+\/invite\/\S+/)?.[0];
  if (!link) throw new Error(`no invitation mail to ${mailTo}`);
  return link;
}

describe('invitations', () => {
  let owner: TestUser, editor: TestUser, invitee: TestUser, other: TestUser;
  let project: string;

  beforeAll(async () => {
    [owner, editor, invitee, other] = await Promise.all([backend.user('Owner'), backend.user('Editor'), backend.user('Invitee'), backend.user('Other')]);
    project = await projectWith(owner, [[editor, 'editor']]);
  });

  it('shows the link token once, to the inviting owner, and keeps only its digest', async () => {
    const made = await invite(owner, project, `  ${invitee.email.toUpperCase()} `, 'reviewer');
    expect(made.token).toMatch(/^[A-Za-z0-9_-]{40,}$/);
    expect(made.status).toBe('pending');
    expect(Date.parse(made.expires_at)).toBeGreaterThan(Date.now() + 6 * 86_400_000);
    for (const reader of [owner, editor, invitee]) {
      const { data } = await reader.client.from('invitations').select('email, token, token_digest').eq('id', made.id);
      expect(data).toEqual([{ email: invitee.email, token: null, token_digest: null }]);
    }
    const badAddress = await owner.client.from('invitations').insert({ project_id: project, email: 'not an address', role: 'viewer' });
    expect(badAddress.error?.message).toBe('올바른 이메일 주소를 입력하세요.');
  });

  it('accepts a link only for the invited address, once, and refuses revoked ones', async () => {
    const made = await invite(owner, project, invitee.email, 'reviewer');
    const wrongAddress = await other.client.rpc('accept_invitation', { p_token: made.token });
    expect(wrongAddress.error?.message).toContain('다른 이메일');
    expect(await memberRole(project, other)).toBeNull();
    expect((await invitee.client.rpc('accept_invitation', { p_token: `${made.token}x` })).error?.message).toContain('찾을 수 없습니다');

    const accepted = await invitee.client.rpc('accept_invitation', { p_token: made.token });
    expect(accepted).toMatchObject({ data: project, error: null });
    expect(await memberRole(project, invitee)).toEqual({ role: 'reviewer', status: 'active' });
    expect((await invitee.client.rpc('accept_invitation', { p_token: made.token })).data).toBe(project);
    expect((await owner.client.from('invitations').select('status').eq('id', made.id).single()).data).toEqual({ status: 'accepted' });

    const revokedInvite = await invite(owner, project, other.email);
    expect((await editor.client.from('invitations').update({ status: 'revoked' }).eq('id', revokedInvite.id).select()).data).toEqual([]);
    expect((await owner.client.from('invitations').update({ status: 'revoked' }).eq('id', revokedInvite.id)).error).toBeNull();
    expect((await other.client.rpc('accept_invitation', { p_token: revokedInvite.token })).error?.message).toContain('취소된 초대');
    expect(await memberRole(project, other)).toBeNull();
  });

  it('lists the invitee its pending invitations with their link token; the id alone accepts nothing', async () => {
    const late = await backend.user('Late');
    const made = await invite(owner, project, late.email, 'viewer');
    const { data: pending } = await late.client.rpc('my_pending_invitations');
    expect(pending).toEqual([expect.objectContaining({ id: made.id, project_id: project, role: 'viewer', token: made.token })]);
    expect((await other.client.rpc('my_pending_invitations')).data).toEqual([]);
    expect((await late.client.rpc('accept_invitation', { p_token: made.id })).error?.code).toBe('P0001');
    expect((await other.client.rpc('accept_invitation', { p_token: made.token })).error?.code).toBe('P0001');
    expect((await late.client.rpc('accept_invitation', { p_token: made.token })).data).toBe(project);
    expect(await memberRole(project, late)).toEqual({ role: 'viewer', status: 'active' });
  });

  it('mails the invite link, which accepts the invitation; only the owner may send it', async () => {
    const mailed = await backend.user('Mailed');
    const made = await invite(owner, project, mailed.email, 'editor');
    expect((await editor.client.functions.invoke('send-invite-email', { body: { invitationId: made.id } })).error).toBeTruthy();
    const sent = await owner.client.functions.invoke('send-invite-email', { body: { invitationId: made.id } });
    expect(sent.error).toBeNull();
    const link = new URL(inviteLinkIn(mailed.email));
    expect(link.pathname).toBe(`/invite/${project}`);
    expect(link.searchParams.get('token')).toBe(made.token);
    expect((await mailed.client.rpc('accept_invitation', { p_token: made.token })).data).toBe(project);
  });
});

describe('roles and membership changes', () => {
  let owner: TestUser, editor: TestUser, viewer: TestUser;
  let project: string;

  beforeAll(async () => {
    [owner, editor, viewer] = await Promise.all([backend.user('Owner'), backend.user('Editor'), backend.user('Viewer')]);
    project = await projectWith(owner, [
      [editor, 'editor'],
      [viewer, 'viewer'],
    ]);
  });

  it('refuses role escalation', async () => {
    const attempts = {
      selfPromotion: await editor.client.from('project_members').update({ role: 'owner' }).eq('project_id', project).eq('user_id', editor.id).select(),
      ownerRoleByOwner: await owner.client.from('project_members').update({ role: 'owner' }).eq('project_id', project).eq('user_id', editor.id).select(),
      ownerInvite: await owner.client.from('invitations').insert({ project_id: project, email: 'boss@example.com', role: 'owner' }),
      editorTransfer: await editor.client.rpc('transfer_project_ownership', { p_project: project, p_new_owner: editor.id }),
    };
    expect(attempts.selfPromotion.data).toEqual([]);
    expect(attempts.ownerRoleByOwner.error?.code).toBe('42501');
    expect(attempts.ownerInvite.error?.code).toBe('42501');
    expect(attempts.editorTransfer.error?.code).toBe('42501');
    const made = await invite(owner, project, 'later@example.com', 'viewer');
    const raised = await owner.client.from('invitations').update({ role: 'owner' }).eq('id', made.id);
    expect(raised.error?.code).toBe('42501');
    expect(await memberRole(project, editor)).toEqual({ role: 'editor', status: 'active' });
  });

  it('changes roles, removes members from their groups and lets members but not the owner leave', async () => {
    const [reviewer, leaver] = await Promise.all([backend.user('Reviewer'), backend.user('Leaver')]);
    const own = await projectWith(owner, [
      [reviewer, 'editor'],
      [leaver, 'viewer'],
    ]);
    expect((await owner.client.from('project_members').update({ role: 'reviewer' }).eq('project_id', own).eq('user_id', reviewer.id)).error).toBeNull();
    expect(await memberRole(own, reviewer)).toEqual({ role: 'reviewer', status: 'active' });

    const group = await owner.client.from('project_groups').insert({ project_id: own, name: '감리단' }).select('id').single();
    await owner.client.from('project_group_members').insert({ group_id: group.data!.id, user_id: reviewer.id, project_id: own });
    const removed = await owner.client.from('project_members').delete().eq('project_id', own).eq('user_id', reviewer.id).select('user_id');
    expect(removed.data).toEqual([{ user_id: reviewer.id }]);
    expect((await owner.client.from('project_group_members').select('user_id').eq('project_id', own)).data).toEqual([]);

    expect((await leaver.client.from('project_members').delete().eq('project_id', own).eq('user_id', owner.id).select()).data).toEqual([]);
    expect((await leaver.client.from('project_members').delete().eq('project_id', own).eq('user_id', leaver.id).select()).data).toHaveLength(1);
    expect((await leaver.client.from('projects').select('id').eq('id', own)).data).toEqual([]);
    expect((await owner.client.from('project_members').delete().eq('project_id', own).eq('user_id', owner.id).select()).data).toEqual([]);
  });

  it('transfers ownership atomically to an active member only', async () => {
    const [first, second, outsider] = await Promise.all([backend.user(), backend.user(), backend.user()]);
    const own = await projectWith(first, [[second, 'viewer']]);
    const refused = await first.client.rpc('transfer_project_ownership', { p_project: own, p_new_owner: outsider.id });
    expect(refused.error?.code).toBe('P0001');
    expect(await memberRole(own, first)).toEqual({ role: 'owner', status: 'active' });

    expect((await first.client.rpc('transfer_project_ownership', { p_project: own, p_new_owner: second.id })).error).toBeNull();
    expect(await memberRole(own, first)).toEqual({ role: 'editor', status: 'active' });
    // The former owner lost the owner's rights with the role.
    expect((await first.client.from('invitations').insert({ project_id: own, email: 'x@example.com', role: 'viewer' })).error?.code).toBe('42501');
    expect((await second.client.from('projects').update({ name: 'Mine now' }).eq('id', own).select('name')).data).toEqual([{ name: 'Mine now' }]);
  });
});
