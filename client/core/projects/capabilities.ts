// What each project role may do. The client only hides what a role may not do;
// the server refuses it whatever the client sends.
import type { Role } from './projectSummary';

export type Capability = 'manageMembers' | 'deleteProject' | 'editSettings' | 'uploadSheets' | 'editMarkup' | 'comment' | 'view';

/** Roles in their display order. */
export const ROLES: readonly Role[] = ['owner', 'editor', 'reviewer', 'viewer'];

const CAPABILITIES: Readonly<Record<Capability, readonly Role[]>> = {
  manageMembers: ['owner'],
  deleteProject: ['owner'],
  editSettings: ['owner'],
  uploadSheets: ['owner', 'editor'],
  editMarkup: ['owner', 'editor', 'reviewer'],
  comment: ['owner', 'editor', 'reviewer'],
  view: ['owner', 'editor', 'reviewer', 'viewer'],
};

/** Whether `role` holds `capability`; an unknown or missing role holds none. */
export function can(role: Role | null | undefined, capability: Capability): boolean {
  return role != null && CAPABILITIES[capability].includes(role);
}

/** Narrows a stored role text to a role, or null when it is none of the four. */
export function asRole(value: unknown): Role | null {
  return typeof value === 'string' && (ROLES as readonly string[]).includes(value) ? (value as Role) : null;
}
