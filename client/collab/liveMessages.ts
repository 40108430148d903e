// Reading what peers broadcast on the sheet channel. Everything arrives from other browsers, so each
// field is checked before use; a bad record is dropped, not the whole message.
import type { Annotation } from '../editor/annotations/annotation';
import { readGeometry, readStyle } from '../editor/annotations/recordShape';
import { MAX_DELTA_RECORDS } from './collabTimings';

export interface MarkupOps {
  userId: string;
  upserts: Annotation[];
  deletes: string[];
}

export interface CursorMessage {
  userId: string;
  x: number;
  y: number;
  pageIndex: number;
}

type Json = Record<string, unknown>;

const KIND = /^[a-z][a-z0-9-]{0,39}$/;
const MAX_ID = 200;

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);
const isFinite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const isId = (value: unknown): value is string => typeof value === 'string' && value.length > 0 && value.length <= MAX_ID;

function isoOr(value: unknown, fallback: string): string {
  if (typeof value !== 'string') return fallback;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? new Date(ms).toISOString() : fallback;
}

/** One upsert of a delta as an annotation, or null when it is not one. */
export function readUpsert(value: unknown, receivedAt: string): Annotation | null {
  if (!isObject(value) || !isId(value.id) || typeof value.type !== 'string' || !KIND.test(value.type)) return null;
  if (!isFinite(value.pageIndex) || value.pageIndex < 0 || !Number.isInteger(value.pageIndex)) return null;
  const geometry = readGeometry(value.geometry);
  if (!geometry) return null;
  return {
    ...(value as Partial<Annotation>),
    id: value.id,
    type: value.type,
    source: value.source === 'ai' ? 'ai' : 'user',
    status: typeof value.status === 'string' ? (value.status as Annotation['status']) : 'active',
    pageIndex: value.pageIndex,
    geometry,
    style: readStyle(value.style),
    createdAt: isoOr(value.createdAt, receivedAt),
    updatedAt: isoOr(value.updatedAt, receivedAt),
  };
}

/**
 * A "markup-ops" payload: upserts taken as the sender's published markups, text deletes. Null when
 * the message has no sender, is oversized, or carries nothing valid.
 */
export function readMarkupOps(payload: unknown, receivedAt: string): MarkupOps | null {
  if (!isObject(payload) || !isId(payload.userId)) return null;
  const rawUpserts = Array.isArray(payload.upserts) ? payload.upserts : [];
  const rawDeletes = Array.isArray(payload.deletes) ? payload.deletes : [];
  if (rawUpserts.length + rawDeletes.length > MAX_DELTA_RECORDS) return null;
  const userId = payload.userId;
  const upserts = rawUpserts
    .map((item) => readUpsert(item, receivedAt))
    .filter((a): a is Annotation => a !== null)
    .map((a) => ({ ...a, author: userId, visibility: 'published' as const }));
  const deletes = rawDeletes.filter(isId);
  if (upserts.length === 0 && deletes.length === 0) return null;
  return { userId, upserts, deletes };
}

export function readCursor(payload: unknown): CursorMessage | null {
  if (!isObject(payload) || !isId(payload.userId)) return null;
  const { x, y, pageIndex } = payload;
  if (!isFinite(x) || !isFinite(y) || !isFinite(pageIndex)) return null;
  return { userId: payload.userId, x, y, pageIndex };
}

/** The sender of a "markups" signal, or null. */
export function readMarkupsSignal(payload: unknown): string | null {
  return isObject(payload) && isId(payload.userId) ? payload.userId : null;
}
