// The session's activity log: joins, leaves and markup changes seen live, newest last, bounded.
import { AUDIT_LOG_SIZE } from './collabTimings';
import { uiText } from '../core/i18n/i18n';

export type AuditAction =
  'session.join' | 'session.leave' | 'annotation.add' | 'annotation.update' | 'annotation.delete' | 'approval.approve' | 'approval.reject' | 'role.change';

export interface AuditEntry {
  id: string;
  timestamp: string;
  userId: string;
  userName: string;
  action: AuditAction;
  detail?: string;
  targetId?: string;
}

/** Each read gives the text in the interface language of that moment. */
export const AUDIT_DETAIL = {
  get join() {
    return uiText('collab.detail.join');
  },
  get leave() {
    return uiText('collab.detail.leave');
  },
  get add() {
    return uiText('collab.detail.add');
  },
  get update() {
    return uiText('collab.detail.update');
  },
  get delete() {
    return uiText('collab.detail.delete');
  },
};

let counter = 0;

export function auditEntry(userId: string, userName: string, action: AuditAction, detail?: string, targetId?: string, now: Date = new Date()): AuditEntry {
  counter += 1;
  const random = Math.random().toString(36).slice(2, 8).padEnd(6, '0');
  return {
    id: `aud_${now.getTime()}_${counter}_${random}`,
    timestamp: now.toISOString(),
    userId,
    userName,
    action,
    ...(detail !== undefined ? { detail } : {}),
    ...(targetId !== undefined ? { targetId } : {}),
  };
}

export function appendAudit(log: readonly AuditEntry[], added: readonly AuditEntry[]): AuditEntry[] {
  if (added.length === 0) return log as AuditEntry[];
  return [...log, ...added].slice(-AUDIT_LOG_SIZE);
}

/** Overlay index: markup id → its `updatedAt` in ms and author. */
export type OverlayIndex = ReadonlyMap<string, { updatedAt: number; author: string }>;

/** Audit lines for what a refetch changed, as (author, action, markup id). */
export function indexChanges(
  before: OverlayIndex,
  after: OverlayIndex,
): { author: string; action: 'annotation.add' | 'annotation.update' | 'annotation.delete'; id: string }[] {
  const changes: { author: string; action: 'annotation.add' | 'annotation.update' | 'annotation.delete'; id: string }[] = [];
  for (const [id, now] of after) {
    const was = before.get(id);
    if (!was) changes.push({ author: now.author, action: 'annotation.add', id });
    else if (was.updatedAt !== now.updatedAt) changes.push({ author: now.author, action: 'annotation.update', id });
  }
  for (const [id, was] of before) if (!after.has(id)) changes.push({ author: was.author, action: 'annotation.delete', id });
  return changes;
}

export function indexDiffers(before: OverlayIndex, after: OverlayIndex): boolean {
  if (before.size !== after.size) return true;
  for (const [id, now] of after) if (before.get(id)?.updatedAt !== now.updatedAt) return true;
  return false;
}
