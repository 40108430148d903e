// Sending a file to a signed upload address with progress (XMLHttpRequest: fetch reports none).
import { uiText } from '../core/i18n/i18n';

export type ProgressListener = (percent: number) => void;

/** PUTs `form` to `url`; resolves with the status and body text, rejects only on a network failure. */
export type UploadTransport = (url: string, form: FormData, onProgress: ProgressListener) => Promise<{ status: number; body: string }>;

export const networkUploadFailed = () => uiText('uploads.networkFailed');

/** Percent of an upload in flight: held at 99 until the request completes; nothing when the size is unknown. */
export function uploadPercent(loaded: number, total: number): number | null {
  if (!(total > 0)) return null;
  return Math.min(99, Math.round((loaded / total) * 100));
}

export const xhrTransport: UploadTransport = (url, form, onProgress) =>
  new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('PUT', url);
    request.setRequestHeader('x-upsert', 'false');
    request.upload.onprogress = (event) => {
      const percent = event.lengthComputable ? uploadPercent(event.loaded, event.total) : null;
      if (percent !== null) onProgress(percent);
    };
    request.onload = () => resolve({ status: request.status, body: request.responseText });
    request.onerror = () => reject(new Error(networkUploadFailed()));
    request.onabort = () => reject(new Error(networkUploadFailed()));
    request.send(form);
  });

/** For callers without XMLHttpRequest (Node tests): fetch, with no intermediate progress. */
export const fetchTransport: UploadTransport = async (url, form) => {
  let response: Response;
  try {
    response = await fetch(url, { method: 'PUT', headers: { 'x-upsert': 'false' }, body: form });
  } catch {
    throw new Error(networkUploadFailed());
  }
  return { status: response.status, body: await response.text() };
};

/** The message of a refused upload: the answer's `message`, else `error`, else the status. */
export function uploadFailureMessage(status: number, body: string): string {
  try {
    const parsed = JSON.parse(body) as { message?: unknown; error?: unknown };
    if (typeof parsed.message === 'string' && parsed.message) return parsed.message;
    if (typeof parsed.error === 'string' && parsed.error) return parsed.error;
  } catch {
    // not JSON
  }
  return uiText('uploads.httpFailed', { status });
}
