// The device's durable key-value store (IndexedDB "veridraft-offline", stores "kv" and "blobs").
// Consumers keep small structured values here: cached project lists, thumbnails, sync state.
import { openDB, type IDBPDatabase } from 'idb';
import { uiText } from '../i18n/i18n';

export const OFFLINE_DB_NAME = 'veridraft-offline';
const KV = 'kv';
const BLOBS = 'blobs';

export interface OfflineKv {
  /** The stored value, or undefined when the key is absent. */
  get<T>(key: string): Promise<T | undefined>;
  /** Stores by structured copy; resolves only after a durable commit. */
  set(key: string, value: unknown): Promise<void>;
  /** A missing key is not an error. */
  delete(key: string): Promise<void>;
  /** Text keys starting with the prefix, in the database's key order. */
  keys(prefix: string): Promise<string[]>;
}

async function openStore(name: string): Promise<OfflineKv> {
  if (typeof indexedDB === 'undefined') {
    throw new Error(uiText('offline.unavailable'));
  }
  let db: IDBPDatabase | null = null;
  db = await openDB(name, 1, {
    upgrade(upgrading) {
      if (!upgrading.objectStoreNames.contains(KV)) upgrading.createObjectStore(KV);
      if (!upgrading.objectStoreNames.contains(BLOBS)) upgrading.createObjectStore(BLOBS);
    },
    blocked() {
      throw new Error(uiText('offline.blocked', { name }));
    },
    // Another tab upgrading the database wins; this connection steps aside.
    blocking() {
      db?.close();
    },
  });
  const open = db;
  const writeTx = () => {
    try {
      return open.transaction(KV, 'readwrite', { durability: 'strict' });
    } catch {
      return open.transaction(KV, 'readwrite');
    }
  };
  return {
    async get<T>(key: string) {
      return (await open.get(KV, key)) as T | undefined;
    },
    async set(key, value) {
      const tx = writeTx();
      await Promise.all([tx.store.put(value, key), tx.done]);
    },
    async delete(key) {
      const tx = writeTx();
      await Promise.all([tx.store.delete(key), tx.done]);
    },
    async keys(prefix) {
      const all = await open.getAllKeys(KV);
      return all.filter((key): key is string => typeof key === 'string' && key.startsWith(prefix));
    },
  };
}

let shared: Promise<OfflineKv> | null = null;

/** The store, opened once per run; a failed opening stays failed for the run (offline features off). */
export function offlineKv(): Promise<OfflineKv> {
  shared ??= openStore(OFFLINE_DB_NAME);
  return shared;
}

/** The same store as a plain object that opens it on first use, for services taking it as a dependency. */
export const lazyOfflineKv: OfflineKv = {
  async get<T>(key: string) {
    return (await offlineKv()).get<T>(key);
  },
  async set(key, value) {
    await (await offlineKv()).set(key, value);
  },
  async delete(key) {
    await (await offlineKv()).delete(key);
  },
  async keys(prefix) {
    return (await offlineKv()).keys(prefix);
  },
};
