// The device's durable store (IndexedDB "veridraft-offline", stores "kv" and "blobs"): structured
// values under text keys, and byte arrays in the private file directory where its self-test passes.
// Every write resolves only after a durable commit. When another connection upgrades the database,
// this one closes and the next call opens it again (told to the diagnostics log), so a run never
// loses its store to a version change.
import { openDB, type IDBPDatabase, type IDBPObjectStore } from 'idb';
import { diagnostics } from '../diagnostics/diagnostics';
import { uiText } from '../i18n/i18n';
import { provenFileDirectory, type BlobArea, type BlobBackendKind, type FileSystemRootOption } from './blobBackends';

export const OFFLINE_DB_NAME = 'veridraft-offline';
const KV = 'kv';
const BLOBS = 'blobs';
type StoreName = typeof KV | typeof BLOBS;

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

export interface StorageUsage {
  usageBytes: number;
  quotaBytes: number;
}

export interface OfflineStore extends OfflineKv {
  readonly blobBackend: BlobBackendKind;
  blobPut(key: string, bytes: Uint8Array): Promise<void>;
  /** The bytes, or undefined when absent. */
  blobGet(key: string): Promise<Uint8Array | undefined>;
  /** Absent is not an error. */
  blobDelete(key: string): Promise<void>;
  /** Asks for non-evictable storage; false when unsupported or on any error. */
  requestPersistent(): Promise<boolean>;
  /** Whether the platform already keeps this origin's storage; false when unknown. */
  persisted(): Promise<boolean>;
  /** The platform's estimate; 0 and 0 when unsupported. */
  estimate(): Promise<StorageUsage>;
}

export interface OfflineStoreOptions {
  databaseName?: string;
  fileSystemRoot?: FileSystemRootOption;
  probeTimeoutMs?: number;
}

class Connection {
  private db: Promise<IDBPDatabase> | null = null;
  /** Set when a version change or the platform closed the connection; the next opening says so. */
  private closedUnderUs = false;

  constructor(private readonly name: string) {}

  get(): Promise<IDBPDatabase> {
    this.db ??= this.open();
    return this.db;
  }

  private async open(): Promise<IDBPDatabase> {
    const name = this.name;
    const reopened = this.closedUnderUs;
    this.closedUnderUs = false;
    let blocked = false;
    // After a version change the database may be newer than 1: reopen whatever version it has.
    const opening = openDB(name, reopened ? undefined : 1, {
      upgrade(upgrading) {
        if (!upgrading.objectStoreNames.contains(KV)) upgrading.createObjectStore(KV);
        if (!upgrading.objectStoreNames.contains(BLOBS)) upgrading.createObjectStore(BLOBS);
      },
      blocked() {
        blocked = true;
      },
      // Another connection upgrading the database wins; this one steps aside and reopens on next use.
      blocking: () => this.drop('versionchange'),
      terminated: () => this.drop('terminated'),
    });
    try {
      const db = await opening;
      if (reopened) diagnostics().info('offline', '오프라인 저장소 다시 열림', { name });
      return db;
    } catch (error) {
      this.db = null;
      if (blocked) throw new Error(uiText('offline.blocked', { name }));
      throw error instanceof Error ? error : new Error(uiText('offline.openFailed', { name }));
    }
  }

  private drop(why: string): void {
    const current = this.db;
    this.db = null;
    diagnostics().warn('offline', '오프라인 저장소 연결이 닫힘 — 다음 사용 때 다시 엽니다', { name: this.name, why });
    this.closedUnderUs = true;
    void current?.then((db) => db.close()).catch(() => undefined);
  }

  /** One request in its own transaction; the result is delivered when the transaction completes. */
  async write(store: StoreName, run: (target: IDBPObjectStore<unknown, [StoreName], StoreName, 'readwrite'>) => Promise<unknown>): Promise<void> {
    const db = await this.get();
    let tx;
    try {
      tx = db.transaction(store, 'readwrite', { durability: 'strict' });
    } catch {
      tx = db.transaction(store, 'readwrite');
    }
    await Promise.all([run(tx.store), tx.done]);
  }
}

function idbBlobs(connection: Connection): BlobArea {
  return {
    kind: 'idb',
    async put(key, bytes) {
      await connection.write(BLOBS, (target) => target.put(bytes, key));
    },
    async get(key) {
      const value: unknown = await (await connection.get()).get(BLOBS, key);
      return value instanceof Uint8Array ? value : value instanceof ArrayBuffer ? new Uint8Array(value) : undefined;
    },
    async delete(key) {
      await connection.write(BLOBS, (target) => target.delete(key));
    },
  };
}

const finite = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** Opens the store; fails with the user's message when there is no database or it cannot open. */
export async function createOfflineStore(options: OfflineStoreOptions = {}): Promise<OfflineStore> {
  if (typeof indexedDB === 'undefined') throw new Error(uiText('offline.unavailable'));
  const connection = new Connection(options.databaseName ?? OFFLINE_DB_NAME);
  await connection.get();
  const blobs = (await provenFileDirectory(options.fileSystemRoot, options.probeTimeoutMs)) ?? idbBlobs(connection);
  const storage = () => (typeof navigator === 'undefined' ? undefined : navigator.storage);
  return {
    blobBackend: blobs.kind,
    async get<T>(key: string) {
      return (await (await connection.get()).get(KV, key)) as T | undefined;
    },
    async set(key, value) {
      await connection.write(KV, (target) => target.put(value, key));
    },
    async delete(key) {
      await connection.write(KV, (target) => target.delete(key));
    },
    async keys(prefix) {
      const all = await (await connection.get()).getAllKeys(KV);
      return all.filter((key): key is string => typeof key === 'string' && key.startsWith(prefix));
    },
    blobPut: (key, bytes) => blobs.put(key, bytes),
    blobGet: (key) => blobs.get(key),
    blobDelete: (key) => blobs.delete(key),
    async requestPersistent() {
      try {
        return (await storage()?.persist?.()) === true;
      } catch {
        return false;
      }
    },
    async persisted() {
      try {
        return (await storage()?.persisted?.()) === true;
      } catch {
        return false;
      }
    },
    async estimate() {
      try {
        const estimate = await storage()?.estimate?.();
        return { usageBytes: finite(estimate?.usage), quotaBytes: finite(estimate?.quota) };
      } catch {
        return { usageBytes: 0, quotaBytes: 0 };
      }
    },
  };
}

let shared: Promise<OfflineStore> | null = null;

/** The store, opened once per run; a failed opening stays failed for the run (offline features off). */
export function offlineStore(): Promise<OfflineStore> {
  shared ??= createOfflineStore();
  return shared;
}

/** The key-value side of the shared store. */
export function offlineKv(): Promise<OfflineKv> {
  return offlineStore();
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
