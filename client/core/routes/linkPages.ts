// Link pages reached by outside people through a token in the path; they replace the whole shell.
export type LinkPageKind = 'external' | 'share' | 'quote';

export interface LinkPage {
  kind: LinkPageKind;
  token: string;
}

export const LINK_PAGE_KINDS: readonly LinkPageKind[] = ['external', 'share', 'quote'];

/** The link page an address opens, with its token (the first segment after the prefix). */
export function parseLinkPage(path: string): LinkPage | null {
  for (const kind of LINK_PAGE_KINDS) {
    const prefix = `/${kind}/`;
    if (!path.startsWith(prefix)) continue;
    const token = path.slice(prefix.length).split('/')[0] ?? '';
    if (token) return { kind, token: decoded(token) };
  }
  return null;
}

/** A malformed escape ("%zz") must not stop start-up: such a token is kept as written (and found by nobody). */
function decoded(token: string): string {
  try {
    return decodeURIComponent(token);
  } catch {
    return token;
  }
}
