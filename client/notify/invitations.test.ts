import { describe, expect, it } from 'vitest';
import { pendingFor, type InvitationRow } from './invitations';

const NOW = Date.parse('2026-05-01T00:00:00Z');

const row = (id: string, change: Partial<InvitationRow>): InvitationRow => ({
  id,
  project_id: `p-${id}`,
  email: 'kim@site.kr',
  role: 'editor',
  status: 'pending',
  expires_at: null,
  token: `t-${id}`,
  ...change,
});

describe('pending invitations of the signed-in user', () => {
  it('keeps open rows for the address in any letter case and drops the rest', () => {
    const rows = [
      row('open', { expires_at: '2026-05-08T00:00:00Z' }),
      row('noExpiry', { email: 'KIM@Site.KR', role: 'viewer' }),
      row('expired', { expires_at: '2026-04-30T23:59:59Z' }),
      row('expiresNow', { expires_at: '2026-05-01T00:00:00Z' }),
      row('unreadableExpiry', { expires_at: 'soon' }),
      row('revoked', { status: 'revoked' }),
      row('someoneElse', { email: 'lee@site.kr' }),
      row('ownerRole', { role: 'owner' }),
      row('oddRole', { role: 'admin' }),
      row('noToken', { token: null }),
    ];
    expect(pendingFor(rows, ' Kim@site.kr ', NOW)).toEqual([
      { id: 'open', projectId: 'p-open', role: 'editor', token: 't-open' },
      { id: 'noExpiry', projectId: 'p-noExpiry', role: 'viewer', token: 't-noExpiry' },
      { id: 'ownerRole', projectId: 'p-ownerRole', role: 'owner', token: 't-ownerRole' },
    ]);
  });
});
