import { describe, expect, it } from 'vitest';
import { asRole, can, mayChange, permissionFor, type Capability } from './capabilities';
import type { Role } from './projectSummary';

const ALL: Role[] = ['owner', 'editor', 'reviewer', 'viewer'];

describe("role capabilities (the server's table)", () => {
  // Each row: capability → the roles that hold it, in role order.
  const table: [Capability, Role[]][] = [
    ['manageMembers', ['owner']],
    ['deleteProject', ['owner']],
    ['editSettings', ['owner']],
    ['uploadSheets', ['owner', 'editor']],
    ['editMarkup', ['owner', 'editor', 'reviewer']],
    ['comment', ['owner', 'editor', 'reviewer']],
    ['view', ['owner', 'editor', 'reviewer', 'viewer']],
    // The markup rules: the owner changes every member's markups, owners and editors publish any.
    ['editAnyMarkup', ['owner']],
    ['publishMarkups', ['owner', 'editor']],
  ];
  it.each(table)('%s is held by exactly %j', (capability, holders) => {
    expect(ALL.filter((role) => can(role, capability))).toEqual(holders);
  });

  it('a missing role holds nothing, and only the four role texts are roles', () => {
    expect(can(null, 'view')).toBe(false);
    expect(can(undefined, 'view')).toBe(false);
    expect(['owner', 'viewer', 'admin', '', 3, null].map(asRole)).toEqual(['owner', 'viewer', null, null, null, null]);
  });

  it("lets a role change its own and unowned markups, and others' only with editAnyMarkup", () => {
    const theirs = { author: 'other' };
    const outcomes = ALL.map((role) => [
      role,
      mayChange(theirs, { userId: 'me', role }),
      mayChange({ author: 'me' }, { userId: 'me', role }),
      mayChange({}, { userId: 'me', role }),
    ]);
    expect(outcomes).toEqual([
      ['owner', true, true, true],
      ['editor', false, true, true],
      ['reviewer', false, true, true],
      ['viewer', false, true, true],
    ]);
    expect(mayChange(theirs, null)).toBe(true);
  });

  it("derives the live session's permission chips from the same table", () => {
    expect(ALL.map((role) => [role, permissionFor(role)])).toEqual([
      ['owner', { canEdit: true, canComment: true, canApprove: true, canManage: true }],
      ['editor', { canEdit: true, canComment: true, canApprove: true, canManage: false }],
      ['reviewer', { canEdit: true, canComment: true, canApprove: true, canManage: false }],
      ['viewer', { canEdit: false, canComment: false, canApprove: false, canManage: false }],
    ]);
    expect(permissionFor(null)).toEqual(permissionFor('viewer'));
  });
});
