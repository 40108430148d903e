// The list changes the members tab shows before the server answers; the reload that follows
// replaces them with what the server holds.
import { can } from '../core/projects/capabilities';
import type { Role } from '../core/projects/projectSummary';
import type { Member, MemberStatus } from './memberRecord';

export function withRole(list: readonly Member[], userId: string, role: Role): Member[] {
  return list.map((m) => (m.status === 'active' && m.id === userId ? { ...m, role } : m));
}

export function without(list: readonly Member[], id: string, status: MemberStatus): Member[] {
  return list.filter((m) => !(m.id === id && m.status === status));
}

/** The chosen member becomes owner and the former owner (the user) an editor. */
export function afterTransfer(list: readonly Member[], newOwnerId: string, formerOwnerId: string): Member[] {
  return list.map((m) => {
    if (m.status !== 'active') return m;
    if (m.id === newOwnerId) return { ...m, role: 'owner' };
    if (m.id === formerOwnerId) return { ...m, role: 'editor' };
    return m;
  });
}

/** What the user may do to one row of the table. */
export interface RowActions {
  chooseRole: boolean;
  copyLink: boolean;
  remove: boolean;
  transfer: boolean;
  leave: boolean;
}

export function rowActions(row: Member, userId: string, myRole: Role): RowActions {
  const owner = can(myRole, 'manageMembers');
  const self = row.status === 'active' && row.id === userId;
  const otherActive = row.status === 'active' && !self && row.role !== 'owner';
  return {
    chooseRole: owner && otherActive,
    copyLink: can(myRole, 'invite') && row.status === 'invited',
    remove: (row.status === 'invited' ? can(myRole, 'invite') : owner) && !self && row.role !== 'owner',
    transfer: owner && otherActive,
    leave: self && row.role !== 'owner',
  };
}

/** The user's role as the (possibly just changed) list shows it, else the project's. */
export function roleIn(list: readonly Member[] | null, userId: string, fallback: Role): Role {
  return list?.find((m) => m.status === 'active' && m.id === userId)?.role ?? fallback;
}
