// The backend client's fetch: a failed answer goes into the diagnostics log with the server's
// request id, so a support case leads straight to the server's log lines for that request.
import { diagnostics } from '../diagnostics/diagnostics';
import { redactedRoute } from '../diagnostics/redactAddress';

const TAG = 'backend';
// Refusals that point at limits or the server itself; ordinary 4xx answers (a missing row, an
// expired token being refreshed) are part of normal work and stay out of the log.
const NOTED_CLIENT_ERRORS = new Set([408, 413, 429, 431]);

export interface FailedRequest {
  method: string;
  route: string;
  status: number;
  requestId: string | null;
}

/** What the log records of an answer, or null when the answer is not worth an entry. */
export function failedRequest(method: string, url: string, response: Pick<Response, 'status' | 'headers'>): FailedRequest | null {
  if (response.status < 500 && !NOTED_CLIENT_ERRORS.has(response.status)) return null;
  return { method, route: redactedRoute(url), status: response.status, requestId: response.headers.get('X-Request-Id') };
}

function requestUrl(input: RequestInfo | URL): string {
  if (typeof input === 'string') return input;
  return input instanceof URL ? input.href : input.url;
}

export const tracedFetch: typeof fetch = async (input, init) => {
  const method = (init?.method ?? (input instanceof Request ? input.method : 'GET')).toUpperCase();
  const url = requestUrl(input);
  try {
    const response = await fetch(input, init);
    const failed = failedRequest(method, url, response);
    if (failed) diagnostics()[failed.status >= 500 ? 'error' : 'warn'](TAG, `${method} ${failed.route} → ${failed.status}`, failed);
    return response;
  } catch (error) {
    if (!(error instanceof DOMException && error.name === 'AbortError')) {
      diagnostics().warn(TAG, `${method} ${redactedRoute(url)} → network error`, { error: String(error) });
    }
    throw error;
  }
};
