// The local offline database "veridraft-offline": a key-value table ("kv") and a blob table
// ("blobs"). Keys are namespaced by prefix ("thumb:v1:", "projects:", …).
import { openDB, type IDBPDatabase } from 'idb';

export const OFFLINE_DB = 'veridraft-offline';
const KV = 'kv';
const BLOBS = 'blobs';

let opening: Promise<IDBPDatabase> | null = null;

function database(): Promise<IDBPDatabase> {
  if (typeof indexedDB === 'undefined') return Promise.reject(new Error('이 환경에는 오프라인 저장소가 없습니다'));
  opening ??= openDB(OFFLINE_DB, 1, {
    upgrade(db) {
      if (!db.objectStoreNames.contains(KV)) db.createObjectStore(KV);
      if (!db.objectStoreNames.contains(BLOBS)) db.createObjectStore(BLOBS);
    },
  }).catch((error: unknown) => {
    opening = null;
    throw error;
  });
  return opening;
}

export async function get<T = unknown>(key: string): Promise<T | undefined> {
  return (await (await database()).get(KV, key)) as T | undefined;
}

export async function set(key: string, value: unknown): Promise<void> {
  await (await database()).put(KV, value, key);
}

async function remove(key: string): Promise<void> {
  await (await database()).delete(KV, key);
}
export { remove as delete };

/** Keys starting with `prefix`, in the table's key order (ascending). */
export async function keys(prefix: string): Promise<string[]> {
  const range = IDBKeyRange.bound(prefix, `${prefix}\uffff`);
  return ((await (await database()).getAllKeys(KV, range)) as IDBValidKey[]).map(String);
}

/** The key-value table as one object, for services that take it as a dependency. */
export interface KeyValueTable {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
  keys(prefix: string): Promise<string[]>;
}

export const offlineKv: KeyValueTable = { get, set, delete: remove, keys };
