// Who may change a markup: the project owner every member's, everyone else only their own. Without
// a session (the standalone editor) every markup is the user's own.

export type ProjectRole = 'owner' | 'editor' | 'reviewer' | 'viewer';

export interface EditSession {
  userId: string;
  role: ProjectRole;
}

export const FOREIGN_EDIT_REFUSED = '다른 멤버가 만든 마크업입니다 — 오너만 수정할 수 있어요';
export const FOREIGN_DELETE_REFUSED = '다른 멤버가 만든 마크업입니다 — 오너만 삭제할 수 있어요';
export const FOREIGN_TEXT_REFUSED = '다른 멤버가 만든 마크업입니다 — 오너만 내용을 수정할 수 있어요';
export const FOREIGN_STYLE_EXCLUDED = '다른 멤버가 만든 마크업은 오너만 수정할 수 있어요';

export function isOwn(a: { author?: string | null }, session: EditSession | null): boolean {
  return !session || !a.author || a.author === session.userId;
}

export function mayChange(a: { author?: string | null }, session: EditSession | null): boolean {
  return isOwn(a, session) || session?.role === 'owner';
}
