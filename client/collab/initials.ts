// A member's colour when the project gives none: stable per user id.
const PALETTE = ['#0e9f6e', '#2d6bff', '#6e56cf', '#e08600', '#e5484d', '#0a865d', '#5b46b0', '#71777f'] as const;

export function userColor(userId: string): string {
  let h = 0;
  for (let i = 0; i < userId.length; i += 1) h = (Math.imul(h, 31) + userId.charCodeAt(i)) >>> 0;
  return PALETTE[h % PALETTE.length]!;
}

/** Initials of an avatar: first letters of the first two words, upper-cased; "?" for no name. */
export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return '?';
  if (words.length === 1) return [...words[0]!][0]!.toUpperCase();
  return ([...words[0]!][0]! + [...words[1]!][0]!).toUpperCase();
}
