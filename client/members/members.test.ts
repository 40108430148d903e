import { describe, expect, it, vi } from 'vitest';
import { afterTransfer, roleIn, rowActions, withRole, without } from './memberEdits';
import { buildMembers, type Member } from './memberRecord';
import { inviteLink, linkOrigin } from '../notify/inviteLink';

const OWNER = '11111111-1111-4111-8111-111111111111';
const EDITOR = '22222222-2222-4222-8222-222222222222';
const VIEWER = '33333333-3333-4333-8333-333333333333';
const INVITE = '44444444-4444-4444-8444-444444444444';

const members = () =>
  buildMembers(
    [
      { user_id: OWNER, role: 'owner', status: 'active' },
      { user_id: EDITOR, role: 'editor', status: 'active' },
      { user_id: VIEWER, role: 'viewer', status: 'active' },
      { user_id: 'gone', role: 'editor', status: 'removed' },
    ],
    [
      { id: INVITE, email: 'kim@site.co.kr', role: 'reviewer', status: 'pending' },
      { id: 'old', email: 'lee@site.co.kr', role: 'viewer', status: 'revoked' },
      { id: 'bare', email: 'nodomain', role: 'viewer', status: 'pending' },
    ],
    [
      { user_id: OWNER, name: '', email: 'owner@x.kr' },
      { user_id: OWNER, name: '박소유', email: 'owner@x.kr' },
      { user_id: EDITOR, name: '김편집', email: 'ed@x.kr' },
      { user_id: EDITOR, name: '다른 이름', email: 'other@x.kr' },
    ],
    new Map([[INVITE, 'tok']]),
  );

describe('member list', () => {
  it('lists active members, then pending invitees, with derived names, orgs and tokens', () => {
    expect(members().map((m) => [m.id, m.name, m.email, m.org, m.role, m.status, m.initial, m.inviteToken])).toEqual([
      [OWNER, '박소유', 'owner@x.kr', '', 'owner', 'active', '박', null],
      [EDITOR, '김편집', 'ed@x.kr', '', 'editor', 'active', '김', null],
      // No identity: the first 8 characters of the user id.
      [VIEWER, '33333333', '', '', 'viewer', 'active', '3', null],
      [INVITE, 'kim', 'kim@site.co.kr', 'site.co.kr', 'reviewer', 'invited', 'K', 'tok'],
      ['bare', 'nodomain', 'nodomain', '외부', 'viewer', 'invited', 'N', null],
    ]);
  });
});

describe('what each row offers', () => {
  const list = members();
  const row = (id: string): Member => list.find((m) => m.id === id)!;
  const offered = (r: Member, user: string, role: Member['role']) =>
    Object.entries(rowActions(r, user, role))
      .filter(([, on]) => on)
      .map(([name]) => name);

  it.each([
    ['owner on own row', OWNER, OWNER, 'owner', []],
    ['owner on an editor', EDITOR, OWNER, 'owner', ['chooseRole', 'remove', 'transfer']],
    ['owner on an invitee', INVITE, OWNER, 'owner', ['copyLink', 'remove']],
    ['editor on the owner', OWNER, EDITOR, 'editor', []],
    ['editor on a viewer', VIEWER, EDITOR, 'editor', []],
    ['editor on an invitee', INVITE, EDITOR, 'editor', []],
    ['editor on own row', EDITOR, EDITOR, 'editor', ['leave']],
  ] as const)('%s', (_name, target, user, role, expected) => {
    expect(offered(row(target), user, role)).toEqual(expected);
  });
});

describe('optimistic changes', () => {
  it('a transfer shows the former owner as editor at once', () => {
    const changed = afterTransfer(members(), EDITOR, OWNER);
    expect(changed.filter((m) => m.status === 'active').map((m) => m.role)).toEqual(['editor', 'owner', 'viewer']);
    expect(roleIn(changed, OWNER, 'owner')).toBe('editor');
    expect(rowActions(changed[1]!, OWNER, roleIn(changed, OWNER, 'owner'))).toMatchObject({ chooseRole: false, remove: false, leave: false });
  });

  it('role changes and removals touch only the named row of its kind', () => {
    const list = members();
    expect(withRole(list, VIEWER, 'reviewer').find((m) => m.id === VIEWER)?.role).toBe('reviewer');
    expect(withRole(list, INVITE, 'editor')).toEqual(list);
    expect(without(list, INVITE, 'invited').map((m) => m.id)).toEqual([OWNER, EDITOR, VIEWER, 'bare']);
    expect(without(list, INVITE, 'active')).toEqual(list);
    expect(roleIn(null, OWNER, 'viewer')).toBe('viewer');
  });
});

describe('invite link', () => {
  it('carries the project, the token and the sheet; the desktop scheme falls back to the web origin', () => {
    expect(inviteLink('https://app.example', 'p1', 'a+b/c', 's9')).toBe('https://app.example/invite/p1?token=a%2Bb%2Fc&sheet=s9');
    expect(inviteLink('https://app.example', 'p1', 'tok')).toBe('https://app.example/invite/p1?token=tok');
    expect(linkOrigin('http://127.0.0.1:8080/')).toBe('http://127.0.0.1:8080');
    vi.stubEnv('VITE_PUBLIC_WEB_ORIGIN', 'https://veridraft.example/');
    expect(linkOrigin('veridraft://app')).toBe('https://veridraft.example');
    vi.unstubAllEnvs();
  });
});
