import { describe, expect, it } from 'vitest';
import type { MemberSummary } from '../core/projects/projectSummary';
import { sharePeople, type SharePerson } from './sharePeople';

const person = (userId: string, name: string, online: boolean): SharePerson => ({ userId, name, color: '', role: 'editor', online });
const member = (id: string, name: string, status: MemberSummary['status']): MemberSummary => ({
  id,
  name,
  email: `${name}@site.kr`,
  role: 'viewer',
  status,
  initial: name[0]!,
  color: '',
});

describe('people with access', () => {
  it('lists online participants first, then by name, and marks self and invitees', () => {
    const rows = sharePeople(
      [person('u3', '최감리', false), person('u1', '나', true), person('u2', '김소장', true), person('i1', 'park', false)],
      [member('i1', 'park', 'invited'), member('u2', '김소장', 'active')],
      'u1',
    );
    expect(rows.map((r) => [r.name, r.online, r.self, r.invited])).toEqual([
      ['김소장', true, false, false],
      ['나', true, true, false],
      // Korean collation: Hangul names before Latin ones.
      ['최감리', false, false, false],
      ['park', false, false, true],
    ]);
  });

  it('adds members the session has not met yet, offline', () => {
    const rows = sharePeople([person('u1', '나', true)], [member('i9', 'new', 'invited')], 'u1');
    expect(rows.map((r) => [r.userId, r.online, r.invited, r.role])).toEqual([
      ['u1', true, false, 'editor'],
      ['i9', false, true, 'viewer'],
    ]);
  });
});
