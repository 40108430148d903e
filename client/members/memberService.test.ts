// The members tab's calls against a real server: the list it shows, refusals that the access rules
// answer with "no row changed" reported as failures, the invitation mail, and member groups.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { randomUUID } from 'node:crypto';
import ws from 'ws';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mailsTo } from '../test/harness/mailOutbox';
import { startServer, type RunningServer } from '../test/harness/server';
import { acceptInvitation, listPendingInvitations } from '../notify/invitations';
import { addGroup, deleteGroup, loadGroups, setGroupMember } from './groupService';
import { changeRole, inviteMember, loadMembers, notAllowed, removeMember, revokeInvitation, transferOwnership } from './memberService';

type Transport = NonNullable<NonNullable<Parameters<typeof createClient>[2]>['realtime']>['transport'];

interface Person {
  id: string;
  email: string;
  client: SupabaseClient;
}

let server: RunningServer;
let owner: Person, editor: Person, invitee: Person;
let project: string;

async function person(name: string): Promise<Person> {
  const keys = JSON.parse(readFileSync(join(server.dataDir, 'keys.json'), 'utf8')) as Record<string, string>;
  const client = createClient(server.url, keys.publishable_key!, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: ws as unknown as Transport },
  });
  const email = `u${randomUUID().slice(0, 12)}@example.com`;
  const { data, error } = await client.auth.signUp({ email, password: 'correct horse 1', options: { data: { name } } });
  if (error || !data.user) throw error ?? new Error('no user');
  return { id: data.user.id, email, client };
}

async function joinProject(who: Person, role: 'editor' | 'reviewer' | 'viewer') {
  const made = await inviteMember(owner.client, project, who.email, role, 'invite');
  await acceptInvitation(who.client, made.token!, 'accept');
}

beforeAll(async () => {
  server = await startServer();
  [owner, editor, invitee] = await Promise.all([person('김소장'), person('이편집'), person('')]);
  const created = await owner.client.from('projects').insert({ name: 'Site' }).select('id').single();
  if (created.error) throw created.error;
  project = created.data.id as string;
  await joinProject(editor, 'editor');
}, 90_000);
afterAll(() => server?.stop());

describe('member list', () => {
  it('shows names, the pending invitee with its org and link token, mails the link, and offers the invitation to its address', async () => {
    const made = await inviteMember(owner.client, project, `  ${invitee.email.toUpperCase()} `.trim(), 'viewer', 'invite');
    expect(made.token).toBeTruthy();
    const seen = await loadMembers(owner.client, project, 'load');
    expect(seen.map((m) => [m.name, m.role, m.status, m.org])).toEqual([
      ['김소장', 'owner', 'active', ''],
      ['이편집', 'editor', 'active', ''],
      [invitee.email.split('@')[0], 'viewer', 'invited', 'example.com'],
    ]);
    expect(seen[2]?.inviteToken).toBe(made.token);

    await expect.poll(() => mailsTo(server.dataDir, invitee.email).some((mail) => mail.includes(made.token!))).toBe(true);
    expect(await listPendingInvitations(invitee.client, invitee.email.toUpperCase(), 'pending')).toEqual([
      { id: made.id, projectId: project, role: 'viewer', token: made.token },
    ]);
    expect(await listPendingInvitations(owner.client, owner.email, 'pending')).toEqual([]);
    await revokeInvitation(owner.client, made.id, 'revoke');
    await expect(acceptInvitation(invitee.client, made.token!, 'accept')).rejects.toThrow('취소된 초대');
  });

  it('reports writes the access rules skipped as failures, with the server message where there is one', async () => {
    const viewer = await person('박뷰어');
    await joinProject(viewer, 'viewer');
    const skipped = `역할 변경에 실패했습니다 — ${notAllowed()}`;
    await expect(changeRole(editor.client, project, viewer.id, 'editor', '역할 변경에 실패했습니다')).rejects.toThrow(skipped);
    await expect(removeMember(editor.client, project, viewer.id, '멤버 삭제에 실패했습니다')).rejects.toThrow(notAllowed());
    await expect(removeMember(owner.client, project, owner.id, '프로젝트에서 나가기에 실패했습니다')).rejects.toThrow(notAllowed());
    await expect(inviteMember(editor.client, project, 'x@example.com', 'viewer', '초대에 실패했습니다')).rejects.toThrow();
    await expect(inviteMember(owner.client, project, 'not an address', 'viewer', '초대에 실패했습니다')).rejects.toThrow('올바른 이메일 주소를 입력하세요.');
    await expect(transferOwnership(editor.client, project, editor.id, '오너 양도에 실패했습니다')).rejects.toThrow();

    await changeRole(owner.client, project, viewer.id, 'reviewer', 'role');
    expect((await loadMembers(owner.client, project, 'load')).find((m) => m.id === viewer.id)?.role).toBe('reviewer');
    await removeMember(viewer.client, project, viewer.id, 'leave');
    expect((await loadMembers(owner.client, project, 'load')).some((m) => m.id === viewer.id)).toBe(false);
  });
});

describe('member groups', () => {
  it('adds a group, assigns an active member, and deleting the group drops its places', async () => {
    await addGroup(editor.client, project, '감리단', '#e08600', 'save');
    let found = await loadGroups(owner.client, project, 'load');
    const group = found.groups.find((g) => g.name === '감리단')!;
    expect(group.color).toBe('#e08600');
    await setGroupMember(editor.client, project, { groupId: group.id, userId: owner.id }, true, 'assign');
    // Only active members of the project can be placed.
    await expect(setGroupMember(editor.client, project, { groupId: group.id, userId: invitee.id }, true, 'assign')).rejects.toThrow();
    found = await loadGroups(owner.client, project, 'load');
    expect(found.places).toEqual([{ groupId: group.id, userId: owner.id }]);
    await setGroupMember(editor.client, project, { groupId: group.id, userId: owner.id }, false, 'assign');
    await expect(setGroupMember(editor.client, project, { groupId: group.id, userId: owner.id }, false, 'unassign')).rejects.toThrow('unassign');
    await setGroupMember(owner.client, project, { groupId: group.id, userId: editor.id }, true, 'assign');
    await deleteGroup(owner.client, group.id, 'delete');
    expect(await loadGroups(owner.client, project, 'load')).toEqual({ groups: [], places: [] });
  });
});
