import { describe, expect, it } from 'vitest';
import { asRole, can, type Capability } from './capabilities';
import type { Role } from './projectSummary';

describe('role capabilities', () => {
  // Each row: capability → the roles that hold it, in role order.
  const table: [Capability, Role[]][] = [
    ['manageMembers', ['owner']],
    ['deleteProject', ['owner']],
    ['editSettings', ['owner']],
    ['uploadSheets', ['owner', 'editor']],
    ['editMarkup', ['owner', 'editor', 'reviewer']],
    ['comment', ['owner', 'editor', 'reviewer']],
    ['view', ['owner', 'editor', 'reviewer', 'viewer']],
  ];
  it.each(table)('%s is held by exactly %j', (capability, holders) => {
    const all: Role[] = ['owner', 'editor', 'reviewer', 'viewer'];
    expect(all.filter((role) => can(role, capability))).toEqual(holders);
  });

  it('a missing role holds nothing, and only the four role texts are roles', () => {
    expect(can(null, 'view')).toBe(false);
    expect(can(undefined, 'view')).toBe(false);
    expect(['owner', 'viewer', 'admin', '', 3, null].map(asRole)).toEqual(['owner', 'viewer', null, null, null, null]);
  });
});
