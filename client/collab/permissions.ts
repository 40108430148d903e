// What a role may do in the session (display only: the server refuses what a role may not do).
import type { ProjectRole } from '../editor/editing/ownership';

export interface CollabPermission {
  canEdit: boolean;
  canComment: boolean;
  canApprove: boolean;
  canManage: boolean;
}

const BY_ROLE: Record<ProjectRole, CollabPermission> = {
  owner: { canEdit: true, canComment: true, canApprove: true, canManage: true },
  editor: { canEdit: true, canComment: true, canApprove: false, canManage: false },
  reviewer: { canEdit: false, canComment: true, canApprove: true, canManage: false },
  viewer: { canEdit: false, canComment: false, canApprove: false, canManage: false },
};

export function isProjectRole(value: unknown): value is ProjectRole {
  return value === 'owner' || value === 'editor' || value === 'reviewer' || value === 'viewer';
}

export function permissionFor(role: ProjectRole | null | undefined): CollabPermission {
  return BY_ROLE[role ?? 'viewer'];
}
