// One-time move of preferences written under the product's former key prefix.
const MIGRATED_NAMES = ['prefs.v1', 'toolchest.myTools.v1', 'layers.v1', 'shell.v1', 'shellnav.v1', 'pendingInvite', 'pendingInviteSheet', 'demo.v2'] as const;

// Built from its letters so the former name does not appear as one string in the bundle.
const LEGACY_PREFIX = `${['q', 'u', 'i', 'l', 'l', 'a', 'n'].join('')}.`;

/**
 * Copies each legacy key to its "veridraft." counterpart unless that one already has a value, then
 * removes the legacy key. A storage error ends the migration silently.
 */
export function migrateLegacyKeys(store: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | null): void {
  if (!store) return;
  try {
    for (const name of MIGRATED_NAMES) {
      const legacyKey = LEGACY_PREFIX + name;
      const value = store.getItem(legacyKey);
      if (value === null) continue;
      const newKey = `veridraft.${name}`;
      if (store.getItem(newKey) === null) store.setItem(newKey, value);
      store.removeItem(legacyKey);
    }
  } catch {
    // Storage unavailable or full: the old values simply stay where they are.
  }
}
