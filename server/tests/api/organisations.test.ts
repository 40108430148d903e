// Organisations: creating one, invite codes (14 days, the invited address only, no role above the
// issuer's), members and roles, leaving and removing, and moving one's own projects in.
import { beforeAll, describe, expect, it } from 'vitest';
import { databaseSql, projectWith, useBackend, type TestUser } from './fixture';

const backend = useBackend();

async function createOrg(user: TestUser, name = '베리드래프트 건설'): Promise<string> {
  const { data, error } = await user.client.rpc('create_org', { p_name: `  ${name} `, p_business_no: '000-00-00000' });
  if (error) throw new Error(`org: ${error.message}`);
  expect(data.name).toBe(name);
  return data.id as string;
}

async function invite(user: TestUser, org: string, email: string, role?: string) {
  return user.client
    .from('org_invitations')
    .insert({ org_id: org, email, ...(role ? { role } : {}) })
    .select('id, token, role, status, expires_at')
    .single();
}

async function join(inviter: TestUser, org: string, invitee: TestUser, role?: string) {
  const { data, error } = await invite(inviter, org, invitee.email, role);
  if (error || !data) throw new Error(`invite: ${error?.message}`);
  const accepted = await invitee.client.rpc('accept_org_invitation', { p_token: ` ${data.token} ` });
  if (accepted.error) throw new Error(`accept: ${accepted.error.message}`);
}

async function roleOf(org: string, user: TestUser): Promise<string | null> {
  const { data } = await backend.operator().from('org_members').select('role').eq('org_id', org).eq('user_id', user.id);
  return (data?.[0]?.role as string | undefined) ?? null;
}

let owner: TestUser, admin: TestUser, member: TestUser, outsider: TestUser;
let org: string;

beforeAll(async () => {
  [owner, admin, member, outsider] = await Promise.all([backend.user('Owner'), backend.user('Admin'), backend.user('Member'), backend.user('Outsider')]);
  org = await createOrg(owner);
  await join(owner, org, admin, 'admin');
  await join(admin, org, member);
});

describe('invite codes', () => {
  it('shows the code once to its issuer, valid 14 days, and keeps only its digest', async () => {
    const { data } = await invite(owner, org, '  New.Person@Example.com ');
    expect(data!.token).toMatch(/^[A-Za-z0-9_-]{40,}$/);
    expect(data!.role).toBe('member');
    const days = (Date.parse(data!.expires_at) - Date.now()) / 86_400_000;
    expect(days).toBeGreaterThan(13.9);
    expect(days).toBeLessThanOrEqual(14);
    const { data: listed } = await owner.client.from('org_invitations').select('email, token, token_digest').eq('id', data!.id);
    expect(listed).toEqual([{ email: 'new.person@example.com', token: null, token_digest: null }]);
    // Owners and admins can copy a pending code again; members see no invitations at all.
    expect((await admin.client.rpc('org_invitation_code', { p_id: data!.id })).data).toBe(data!.token);
    expect((await member.client.rpc('org_invitation_code', { p_id: data!.id })).error).not.toBeNull();
    expect((await member.client.from('org_invitations').select('id').eq('id', data!.id)).data).toEqual([]);
  });

  it.each([
    // [issuer, role, allowed]
    ['member', 'member', false],
    ['admin', 'owner', false],
    ['owner', 'owner', false],
    ['admin', 'admin', true],
    ['admin', 'billing', true],
    ['owner', 'guest', true],
    ['owner', 'superuser', false],
  ])('%s inviting as %s is allowed: %s', async (issuer, role, allowed) => {
    const by = { owner, admin, member }[issuer as 'owner' | 'admin' | 'member'];
    const { error } = await invite(by, org, `x-${issuer}-${role}@example.com`, role);
    if (allowed) expect(error).toBeNull();
    else expect(error?.code).toBe('42501');
  });

  it('is accepted only by the invited address, once, before it expires or is revoked', async () => {
    const invitee = await backend.user('Invitee');
    const { data } = await invite(owner, org, invitee.email, 'billing');
    const wrong = await outsider.client.rpc('accept_org_invitation', { p_token: data!.token });
    expect(wrong.error?.details).toBe('invite_other_address');
    expect(await roleOf(org, outsider)).toBeNull();
    expect((await invitee.client.rpc('accept_org_invitation', { p_token: data!.token })).data).toBe(org);
    expect(await roleOf(org, invitee)).toBe('billing');
    // Accepting again answers the same organisation and changes nothing.
    expect((await invitee.client.rpc('accept_org_invitation', { p_token: data!.token })).data).toBe(org);

    const late = await backend.user('Late');
    const { data: old } = await invite(owner, org, late.email);
    databaseSql(backend, `UPDATE org_invitations SET expires_at = '2020-01-01T00:00:00.000000Z' WHERE id = '${old!.id}'`);
    expect((await late.client.rpc('accept_org_invitation', { p_token: old!.token })).error?.details).toBe('invite_expired');

    const { data: withdrawn } = await invite(owner, org, late.email);
    const revoked = await admin.client.from('org_invitations').update({ status: 'revoked' }).eq('id', withdrawn!.id).select('id');
    expect(revoked.data).toEqual([{ id: withdrawn!.id }]);
    // A second revoke changes no row: the client shows its own message.
    expect((await admin.client.from('org_invitations').update({ status: 'revoked' }).eq('id', withdrawn!.id).select('id')).data).toEqual([]);
    expect((await late.client.rpc('accept_org_invitation', { p_token: withdrawn!.token })).error?.details).toBe('invite_revoked');
    expect((await late.client.rpc('accept_org_invitation', { p_token: 'made-up' })).error?.details).toBe('invite_unknown');
  });
});

describe('members', () => {
  it('shows members and their names to members only', async () => {
    const { data } = await member.client.from('org_member_identities').select('user_id, name, email').eq('org_id', org);
    const ids = data?.map((row) => row.user_id) ?? [];
    expect(ids).toEqual(expect.arrayContaining([owner.id, admin.id, member.id]));
    expect(ids).not.toContain(outsider.id);
    expect(data?.find((row) => row.user_id === admin.id)).toMatchObject({ name: 'Admin', email: admin.email });
    expect((await outsider.client.from('org_member_identities').select('user_id').eq('org_id', org)).data).toEqual([]);
    expect((await outsider.client.from('orgs').select('id').eq('id', org)).data).toEqual([]);
  });

  it('changes roles up to the changer’s own, never an owner’s', async () => {
    const cases: Array<[TestUser, TestUser, string, boolean]> = [
      [member, member, 'admin', false],
      [admin, member, 'owner', false],
      [admin, owner, 'member', false],
      [admin, member, 'billing', true],
      [owner, member, 'member', true],
    ];
    for (const [by, target, role, allowed] of cases) {
      const { data } = await by.client.from('org_members').update({ role }).eq('org_id', org).eq('user_id', target.id).select('role');
      expect(data?.length ?? 0, `${role} for ${target.email}`).toBe(allowed ? 1 : 0);
    }
    expect(await roleOf(org, owner)).toBe('owner');
    expect(await roleOf(org, member)).toBe('member');
  });

  it('lets anyone but an owner leave, and owners and admins remove others but never an owner', async () => {
    const [leaver, removed] = await Promise.all([backend.user('Leaver'), backend.user('Removed')]);
    await join(owner, org, leaver);
    await join(owner, org, removed);
    const remove = (by: TestUser, target: TestUser) => by.client.from('org_members').delete().eq('org_id', org).eq('user_id', target.id).select('user_id');
    expect((await remove(owner, owner)).data).toEqual([]);
    expect((await remove(admin, owner)).data).toEqual([]);
    expect((await remove(member, removed)).data).toEqual([]);
    expect((await remove(leaver, leaver)).data).toEqual([{ user_id: leaver.id }]);
    expect((await remove(admin, removed)).data).toEqual([{ user_id: removed.id }]);
    expect(await roleOf(org, owner)).toBe('owner');
  });
});

describe('moving projects', () => {
  it('moves one’s own project into an organisation one runs, and back to personal', async () => {
    const mine = await projectWith(admin);
    expect((await admin.client.rpc('move_project_to_org', { p_project: mine, p_org: org })).error).toBeNull();
    expect((await admin.client.from('projects').select('org_id').eq('id', mine)).data).toEqual([{ org_id: org }]);
    expect((await admin.client.rpc('move_project_to_org', { p_project: mine, p_org: null })).error).toBeNull();
    expect((await admin.client.from('projects').select('org_id').eq('id', mine)).data).toEqual([{ org_id: null }]);

    // A plain member may not move into the organisation; nobody moves a project they do not own.
    const membersOwn = await projectWith(member);
    expect((await member.client.rpc('move_project_to_org', { p_project: membersOwn, p_org: org })).error?.details).toBe('not_org_admin');
    const shared = await projectWith(outsider, [[admin, 'editor']]);
    expect((await admin.client.rpc('move_project_to_org', { p_project: shared, p_org: org })).error?.details).toBe('not_project_owner');
    // The organisation of a project changes through the procedure only.
    await admin.client.from('projects').update({ org_id: org }).eq('id', mine);
    expect((await admin.client.from('projects').select('org_id').eq('id', mine)).data).toEqual([{ org_id: null }]);
  });
});
