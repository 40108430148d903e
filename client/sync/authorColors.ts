// Author colours and labels of the markup list: a stable colour per author id.
import { uiText } from '../core/i18n/i18n';

const AUTHOR_COLORS = ['#2d6bff', '#e08600', '#0e9f6e', '#e5484d', '#8b5cf6', '#0891b2', '#d6409f', '#65a30d', '#ea580c', '#475569'];
const NO_AUTHOR_COLOR = '#9aa0a8';

export function authorColor(authorId: string | null | undefined): string {
  if (!authorId) return NO_AUTHOR_COLOR;
  let h = 0;
  for (let i = 0; i < authorId.length; i += 1) h = (Math.imul(h, 31) + authorId.charCodeAt(i)) | 0;
  return AUTHOR_COLORS[Math.abs(h) % AUTHOR_COLORS.length]!;
}

/** "나" for the current user, else the member's name, else the id's first 8 characters. */
export function authorLabel(
  authorId: string | null | undefined,
  me: string | null,
  names: ReadonlyMap<string, string> = new Map(),
  myLabel = uiText('sync.me'),
): string {
  if (!authorId) return '—';
  if (authorId === me) return myLabel;
  return names.get(authorId) || authorId.slice(0, 8);
}
