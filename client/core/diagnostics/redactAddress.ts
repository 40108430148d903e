// Removes secrets that addresses carry before they leave the page in error reports: the value of a
// `token` query parameter and the link tokens in "/external/…", "/share/…", "/quote/…" and "/invite/…".
const PATH_TOKEN = /^\/(external|share|quote|invite)\/[^/?#]+/;
const UUID = /^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$/;
export const REDACTED = '[redacted]';

function redactPath(path: string): string {
  return path.replace(PATH_TOKEN, (whole, kind: string) => {
    const segment = whole.slice(kind.length + 2);
    // An invitation address names the project by its id; only other segments are tokens.
    if (kind === 'invite' && UUID.test(segment)) return whole;
    return `/${kind}/${REDACTED}`;
  });
}

function redactQuery(search: string): string {
  if (!search) return '';
  const params = new URLSearchParams(search);
  if (!params.has('token')) return search;
  const keys = [...params.keys()];
  const redacted = new URLSearchParams();
  for (const key of keys) {
    for (const value of params.getAll(key)) redacted.append(key, key === 'token' ? '' : value);
    params.delete(key);
  }
  return `?${redacted.toString()}`;
}

/** The address without its fragment and without link tokens. */
export function redactedUrl(href: string): string {
  try {
    const url = new URL(href);
    return `${url.origin}${redactPath(url.pathname)}${redactQuery(url.search)}`;
  } catch {
    return '';
  }
}

/** Path and query of the address, without link tokens. */
export function redactedRoute(href: string): string {
  try {
    const url = new URL(href);
    return `${redactPath(url.pathname)}${redactQuery(url.search)}`;
  } catch {
    return '';
  }
}
