// Who may change a markup: the project owner every member's, everyone else only their own. Without
// a session (the standalone editor) every markup is the user's own.

export type ProjectRole = 'owner' | 'editor' | 'reviewer' | 'viewer';

export interface EditSession {
  userId: string;
  role: ProjectRole;
}


export function isOwn(a: { author?: string | null }, session: EditSession | null): boolean {
  return !session || !a.author || a.author === session.userId;
}

export function mayChange(a: { author?: string | null }, session: EditSession | null): boolean {
  return isOwn(a, session) || session?.role === 'owner';
}
