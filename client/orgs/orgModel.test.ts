import { describe, expect, it } from 'vitest';
import { identitiesByUser, keptSelection, memberAction, memberLabel, type Membership, type OrgMember } from './orgModel';

const member = (user_id: string, role: OrgMember['role']): OrgMember => ({ org_id: 'o', user_id, role, created_at: '' });

describe('member actions', () => {
  it.each([
    // [member, viewer's role, action]
    [member('me', 'owner'), 'owner', null],
    [member('me', 'member'), 'member', 'leave'],
    [member('me', 'admin'), 'admin', 'leave'],
    [member('other', 'owner'), 'admin', null],
    [member('other', 'member'), 'admin', 'remove'],
    [member('other', 'admin'), 'owner', 'remove'],
    [member('other', 'guest'), 'member', null],
  ] as const)('%j seen by a %s: %s', (target, role, action) => {
    expect(memberAction(target, 'me', role)).toBe(action);
  });
});

describe('names', () => {
  it('keeps the first identity unless a later one brings the missing name', () => {
    const byUser = identitiesByUser([
      { user_id: 'a', name: '', email: 'a@x.kr' },
      { user_id: 'a', name: '김철수', email: 'a@x.kr' },
      { user_id: 'b', name: '이영희', email: 'b@x.kr' },
      { user_id: 'b', name: 'Other', email: 'b@x.kr' },
    ]);
    expect(byUser.get('a')?.name).toBe('김철수');
    expect(byUser.get('b')?.name).toBe('이영희');
    expect(memberLabel({ user_id: 'me' }, 'me', byUser, '나')).toBe('나');
    expect(memberLabel({ user_id: 'a' }, 'me', byUser, '나')).toBe('김철수');
    expect(memberLabel({ user_id: 'c0123456789' }, 'me', byUser, '나')).toBe('c0123456');
  });

  it('keeps the selection while the membership lasts', () => {
    const list: Membership[] = [
      { org_id: 'x', role: 'member', name: 'X', business_no: null, created_at: '' },
      { org_id: 'y', role: 'owner', name: 'Y', business_no: null, created_at: '' },
    ];
    expect(keptSelection('y', list)).toBe('y');
    expect(keptSelection('gone', list)).toBe('x');
    expect(keptSelection(null, [])).toBeNull();
  });
});
