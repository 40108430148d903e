// The per-origin key → string store for preferences. Reads tolerate a missing store or an
// unparsable value (treated as empty); writes swallow storage errors (quota, private mode).

/** The underlying store, when the page has one (the backend client keeps its session here too). */
export function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function readText(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeText(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Preferences are best effort.
  }
}

export function removeKey(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Preferences are best effort.
  }
}

export function readJson<T>(key: string): T | null {
  const text = readText(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as T;
  } catch {
    return null;
  }
}

export function writeJson(key: string, value: unknown): void {
  writeText(key, JSON.stringify(value));
}

/** Every stored key accepted by `match` (empty when the store cannot be read). */
export function keysMatching(match: (key: string) => boolean): string[] {
  try {
    const store = storage();
    if (!store) return [];
    const keys: string[] = [];
    for (let i = 0; i < store.length; i++) {
      const key = store.key(i);
      if (key !== null && match(key)) keys.push(key);
    }
    return keys;
  } catch {
    return [];
  }
}
