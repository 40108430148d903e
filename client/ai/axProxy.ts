// The AI proxy client: one POST per path with the user's access token; a 2xx answer's JSON, else an
// error. A 503 means no AI connection is configured on the server.
import type { PageTextRun } from '../editor/documents/pageContent';
import type { NormPoint } from './axRecords';

export interface PageSizePt {
  width: number;
  height: number;
}

/** The server has no AI connection (status 503). */
export class AXNoCredentialError extends Error {
  readonly status = 503;
  constructor(message: string) {
    super(message);
    this.name = 'AXNoCredentialError';
  }
}

export interface AxProxy {
  requestMeasurement(body: { pageImageBase64: string; regionPolygon: NormPoint[]; pageSizePt: PageSizePt; userPrompt: string }): Promise<unknown>;
  requestAnalysis(body: { pageImageBase64: string; pageSizePt: PageSizePt; textRuns?: PageTextRun[]; segments?: number[] }): Promise<unknown>;
  askQuestion(body: { pageImageBase64: string; question: string; pageSizePt: PageSizePt }): Promise<unknown>;
  reviewDrawing(body: { afterImageBase64: string; mode: 'consistency'; pageSizePt: PageSizePt; beforeImageBase64?: string }): Promise<unknown>;
}

/** Strips a data-URL prefix: the text after the first comma. */
export function base64Of(image: string): string {
  const comma = image.indexOf(',');
  return image.startsWith('data:') && comma >= 0 ? image.slice(comma + 1) : image;
}

export function createAxProxy(origin: string, accessToken: () => Promise<string | null>, fetchFn: typeof fetch = fetch): AxProxy {
  const post = async (path: string, body: unknown): Promise<unknown> => {
    const headers: Record<string, string> = { 'Content-Type': 'application/json' };
    const token = await accessToken();
    if (token) headers.Authorization = `Bearer ${token}`;
    const response = await fetchFn(`${origin.replace(/\/$/, '')}/api/ax/${path}`, { method: 'POST', headers, body: JSON.stringify(body) });
    if (response.ok) return (await response.json()) as unknown;
    const text = await response.text();
    if (response.status === 503) throw new AXNoCredentialError(text);
    throw new Error(`AI proxy error ${response.status}: ${text}`);
  };
  return {
    requestMeasurement: (body) => post('measure', body),
    requestAnalysis: (body) => post('analyze', body),
    askQuestion: (body) => post('qa', body),
    reviewDrawing: (body) => post('review', body),
  };
}
