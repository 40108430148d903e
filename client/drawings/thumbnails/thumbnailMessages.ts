// The messages between the page and the thumbnail worker.

export interface ThumbnailRequest {
  id: number;
  /** The file's bytes, transferred. */
  buffer: ArrayBuffer;
  maxPx: number;
  /** Only for images. */
  mime?: string;
}

export type ThumbnailReply = { id: number; ok: true; url: string } | { id: number; ok: false; error: string };

export function isThumbnailReply(value: unknown): value is ThumbnailReply {
  if (!value || typeof value !== 'object') return false;
  const reply = value as Record<string, unknown>;
  if (typeof reply.id !== 'number') return false;
  return reply.ok === true ? typeof reply.url === 'string' : reply.ok === false && typeof reply.error === 'string';
}
