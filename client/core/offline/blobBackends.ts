// The two homes of the offline store's blobs: the origin-private file directory ("opfs"), preferred
// once its self-test passes, and the database's "blobs" store ("idb"). Both treat a missing key as
// absent, never as an error.
import { uiText } from '../i18n/i18n';

export type BlobBackendKind = 'opfs' | 'idb';

export interface BlobArea {
  readonly kind: BlobBackendKind;
  put(key: string, bytes: Uint8Array): Promise<void>;
  /** The stored bytes, or undefined when the key was never written or was deleted. */
  get(key: string): Promise<Uint8Array | undefined>;
  delete(key: string): Promise<void>;
}

export const BLOB_DIRECTORY = 'veridraft-blobs';
export const PROBE_KEY = '__veridraft_probe__';
export const PROBE_BYTES = Uint8Array.of(86, 68, 77, 48, 0, 255, 1, 2);
export const PROBE_TIMEOUT_MS = 2000;

/** Any key becomes one flat, valid file name ("a/b:c" → "b_a%2Fb%3Ac"). */
export function blobFileName(key: string): string {
  return `b_${encodeURIComponent(key)}`;
}

const isNotFound = (error: unknown) => error instanceof DOMException && error.name === 'NotFoundError';

export function fileDirectoryBlobs(directory: FileSystemDirectoryHandle): BlobArea {
  return {
    kind: 'opfs',
    async put(key, bytes) {
      const handle = await directory.getFileHandle(blobFileName(key), { create: true });
      if (typeof handle.createWritable !== 'function') throw new Error(uiText('offline.opfsNoWritable'));
      // Written whole: the stream starts empty and replaces the file on close.
      const stream = await handle.createWritable({ keepExistingData: false });
      try {
        await stream.write(bytes as Uint8Array<ArrayBuffer>);
        await stream.close();
      } catch (error) {
        await stream.abort().catch(() => undefined);
        throw error;
      }
    },
    async get(key) {
      let handle: FileSystemFileHandle;
      try {
        handle = await directory.getFileHandle(blobFileName(key));
      } catch (error) {
        if (isNotFound(error)) return undefined;
        throw error;
      }
      return new Uint8Array(await (await handle.getFile()).arrayBuffer());
    },
    async delete(key) {
      try {
        await directory.removeEntry(blobFileName(key));
      } catch (error) {
        if (!isNotFound(error)) throw error;
      }
    },
  };
}

function withTimeout<T>(work: Promise<T>, ms: number, message: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), ms);
  });
  return Promise.race([work, timeout]).finally(() => clearTimeout(timer));
}

/** "none" turns the file directory off; undefined asks the platform. */
export type FileSystemRootOption = FileSystemDirectoryHandle | 'none' | undefined;

async function platformRoot(): Promise<FileSystemDirectoryHandle | null> {
  const storage = typeof navigator === 'undefined' ? undefined : navigator.storage;
  if (!storage || typeof storage.getDirectory !== 'function' || !globalThis.isSecureContext) return null;
  return storage.getDirectory();
}

async function selfTest(root: FileSystemDirectoryHandle): Promise<BlobArea | null> {
  const directory = await root.getDirectoryHandle(BLOB_DIRECTORY, { create: true });
  const area = fileDirectoryBlobs(directory);
  await area.put(PROBE_KEY, PROBE_BYTES);
  const back = await area.get(PROBE_KEY);
  const same = back !== undefined && back.length === PROBE_BYTES.length && back.every((b, i) => b === PROBE_BYTES[i]);
  await area.delete(PROBE_KEY);
  return same ? area : null;
}

/**
 * The file directory when its root answers and the probe round-trips within the time-out, else
 * null (the caller then keeps blobs in the database). Never fails.
 */
export async function provenFileDirectory(option: FileSystemRootOption, timeoutMs = PROBE_TIMEOUT_MS): Promise<BlobArea | null> {
  try {
    if (option === 'none') return null;
    const root = option ?? (await withTimeout(platformRoot(), timeoutMs, uiText('offline.opfsRootTimeout', { ms: timeoutMs })));
    if (!root) return null;
    return await withTimeout(selfTest(root), timeoutMs, uiText('offline.opfsProbeTimeout', { ms: timeoutMs }));
  } catch {
    return null;
  }
}
