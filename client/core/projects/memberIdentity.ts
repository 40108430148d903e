// Names, initials and avatar colours of project members and invitees.

export interface Identity {
  userId: string;
  name: string;
  email: string;
}

export const AVATAR_COLORS = ['#0e9f6e', '#2d6bff', '#6e56cf', '#e08600', '#e5484d', '#0a865d', '#5b46b0', '#71777f'] as const;

/** A stable colour per person: a 31-multiplier string hash over UTF-16 code units, unsigned 32-bit. */
export function avatarColor(seed: string): string {
  let h = 0;
  for (let i = 0; i < seed.length; i += 1) h = (Math.imul(h, 31) + seed.charCodeAt(i)) >>> 0;
  return AVATAR_COLORS[h % AVATAR_COLORS.length]!;
}

/** The first character of the name, upper-cased; "?" for an empty name. */
export function initialOf(name: string): string {
  const first = [...name.trim()][0];
  return first ? first.toUpperCase() : '?';
}

/**
 * One identity per user id. The first row wins, except that a later row with a name replaces an
 * earlier one without, so a member who shares several projects keeps the name someone has given.
 */
export function mergeIdentities(rows: readonly Identity[]): Map<string, Identity> {
  const merged = new Map<string, Identity>();
  for (const row of rows) {
    const known = merged.get(row.userId);
    if (!known || (!known.name.trim() && row.name.trim())) merged.set(row.userId, row);
  }
  return merged;
}

/** A member's display name: the identity's name, else the first 8 characters of the user id. */
export function displayNameOf(userId: string, identity: Identity | undefined): string {
  return identity?.name.trim() || userId.slice(0, 8);
}
