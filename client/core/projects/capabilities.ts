// The client's one role model: the server's capability table (server/src/access/capability_table.json),
// read as it stands at build time. The client only hides what a role may not do; the server refuses
// it whatever the client sends, from the same table.
import table from '@access/capability_table.json';
import type { Role } from './projectSummary';

// The names the client asks about; the module refuses to load when they and the table differ.
const NAMES = {
  view: true,
  chat: true,
  comment: true,
  editMarkup: true,
  calibrate: true,
  reviewMarkups: true,
  publishMarkups: true,
  uploadSheets: true,
  deleteSheets: true,
  shareSheets: true,
  manageGroups: true,
  manageIssues: true,
  inspectIssues: true,
  manageRfis: true,
  answerRfis: true,
  deleteRfis: true,
  manageSubmittals: true,
  collaborateSubmittals: true,
  deleteSubmittals: true,
  manageChangeOrders: true,
  deleteChangeOrders: true,
  writeSiteForms: true,
  editAnyMarkup: true,
  readPrivateMarkups: true,
  lockSheets: true,
  invite: true,
  manageMembers: true,
  editSettings: true,
  deleteProject: true,
} as const;
export type Capability = keyof typeof NAMES;

function readTable(): { roles: readonly Role[]; holders: ReadonlyMap<Capability, ReadonlySet<Role>> } {
  const roles = table.roles as Role[];
  const holders = new Map<Capability, ReadonlySet<Role>>();
  for (const row of table.capabilities) {
    if (!(row.name in NAMES)) throw new Error(`capability table: unknown capability ${row.name}`);
    holders.set(row.name as Capability, new Set(row.roles as Role[]));
  }
  const missing = Object.keys(NAMES).filter((name) => !holders.has(name as Capability));
  if (missing.length > 0) throw new Error(`capability table: missing ${missing.join(', ')}`);
  return { roles, holders };
}

const TABLE = readTable();

/** Roles in their display order. */
export const ROLES: readonly Role[] = TABLE.roles;

/** Whether `role` holds `capability`; an unknown or missing role holds none. */
export function can(role: Role | null | undefined, capability: Capability): boolean {
  return role != null && (TABLE.holders.get(capability)?.has(role) ?? false);
}

/** Narrows a stored role text to a role, or null when it is none of the four. */
export function asRole(value: unknown): Role | null {
  return typeof value === 'string' && (ROLES as readonly string[]).includes(value) ? (value as Role) : null;
}

/** Who edits in an editor view: the signed-in user and their role in the sheet's project. */
export interface EditSession {
  userId: string;
  role: Role;
}

/** A markup is the user's own when it has no author or they wrote it; without a session (the standalone editor) every markup is. */
export function isOwn(a: { author?: string | null }, session: EditSession | null): boolean {
  return !session || !a.author || a.author === session.userId;
}

/** Whether the user may change or delete the markup: their own, or any for a role that may edit every member's markups. */
export function mayChange(a: { author?: string | null }, session: EditSession | null): boolean {
  return isOwn(a, session) || can(session?.role, 'editAnyMarkup');
}

/** The live session's permission chips ("편집", "댓글", "승인", "관리"), from the same table. */
export interface CollabPermission {
  canEdit: boolean;
  canComment: boolean;
  canApprove: boolean;
  canManage: boolean;
}

/** A missing role counts as a viewer. */
export function permissionFor(role: Role | null | undefined): CollabPermission {
  const held = role ?? 'viewer';
  return {
    canEdit: can(held, 'editMarkup'),
    canComment: can(held, 'comment'),
    canApprove: can(held, 'reviewMarkups'),
    canManage: can(held, 'manageMembers'),
  };
}
