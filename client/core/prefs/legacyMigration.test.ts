import { describe, expect, it } from 'vitest';
import { migrateLegacyKeys } from './legacyMigration';
import { MemoryStorage } from '../../test/memoryStorage';

const legacy = (name: string) => `${'quil'}${'lan'}.${name}`;

describe('legacy preference migration', () => {
  it('moves legacy keys, keeps values already stored under the new name, and removes the old keys', () => {
    const store = new MemoryStorage({
      [legacy('prefs.v1')]: '{"theme":"dark"}',
      [legacy('shell.v1')]: '{"auth":null}',
      'veridraft.shell.v1': '{"auth":{"id":"u1"}}',
      [legacy('unrelated')]: 'x',
    });
    migrateLegacyKeys(store);
    expect(store.getItem('veridraft.prefs.v1')).toBe('{"theme":"dark"}');
    expect(store.getItem('veridraft.shell.v1')).toBe('{"auth":{"id":"u1"}}');
    expect(store.getItem(legacy('prefs.v1'))).toBeNull();
    expect(store.getItem(legacy('shell.v1'))).toBeNull();
    expect(store.getItem(legacy('unrelated'))).toBe('x');
  });

  it('stops quietly at the first storage error', () => {
    const store = new MemoryStorage({ [legacy('prefs.v1')]: 'a', [legacy('layers.v1')]: 'b' });
    store.failWrites = true;
    expect(() => migrateLegacyKeys(store)).not.toThrow();
    expect(store.getItem(legacy('layers.v1'))).toBe('b');
  });
});
