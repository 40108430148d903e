// The account's personal settings row (layers and my tools): the procedures, and the client's sync
// that keeps the local copy and the row together across machines.
import { afterEach, describe, expect, it } from 'vitest';
import { AccountSettingsSync } from '../../../client/core/prefs/accountSettings';
import { useBackend } from './fixture';

const backend = useBackend();

const LAYERS = [{ id: 'b', name: '기본', color: '#475569', visible: true, locked: false, order: 0 }];
const TOOLS = {
  version: 1,
  tools: [{ id: 't', name: '빨간 마크업', kind: 'markup-template', builtin: false, template: { annotationType: 'cloud', style: {} } }],
};

describe('settings procedures', () => {
  it('keep each user to their own row and store only the settings given', async () => {
    const [ana, ben] = [await backend.user(), await backend.user()];
    expect((await backend.anon().rpc('get_user_settings')).error?.code).toBe('42501');
    expect((await ana.client.rpc('get_user_settings')).data).toBeNull();

    expect((await ana.client.rpc('save_user_settings', { p_layers: LAYERS })).error).toBeNull();
    expect((await ana.client.rpc('save_user_settings', { p_my_tools: TOOLS })).error).toBeNull();
    const { data } = await ana.client.rpc('get_user_settings');
    expect(data).toMatchObject({ layers: LAYERS, my_tools: TOOLS });
    expect((await ben.client.rpc('get_user_settings')).data).toBeNull();
  });

  it.each([
    ['layers that are not a list', { p_layers: { name: 'x' } }, '레이어 설정은 목록이어야 합니다.'],
    ['a layer that is not an object', { p_layers: ['기본'] }, '레이어 설정의 항목은 객체여야 합니다.'],
    ['too many layers', { p_layers: Array.from({ length: 501 }, () => ({})) }, '레이어가 너무 많습니다.'],
    ['my tools without a tool list', { p_my_tools: { version: 1 } }, '내 도구 설정에 도구 목록이 없습니다.'],
    ['an oversized value', { p_my_tools: { version: 1, tools: [{ name: 'x'.repeat(300 * 1024) }] } }, '내 도구 설정이 너무 큽니다.'],
  ])('refuse %s', async (_case, args, message) => {
    const user = await backend.user();
    const { error } = await user.client.rpc('save_user_settings', args);
    expect(error?.message).toBe(message);
    expect((await user.client.rpc('get_user_settings')).data).toBeNull();
  });
});

/** One machine's preferences store. */
function machine(): Storage {
  const values = new Map<string, string>();
  return {
    get length() {
      return values.size;
    },
    key: (i) => [...values.keys()][i] ?? null,
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
    clear: () => values.clear(),
  };
}

const on = (store: Storage) => Object.defineProperty(globalThis, 'localStorage', { value: store, configurable: true });

describe('settings sync across machines', () => {
  afterEach(() => on(machine()));

  it('brings a change made on one machine to another, and pushes an offline change at the next start', async () => {
    const user = await backend.user();
    const [desk, laptop] = [machine(), machine()];

    on(desk);
    const deskSync = new AccountSettingsSync();
    await deskSync.start(user.client, user.id);
    desk.setItem('veridraft.layers.v1', JSON.stringify(LAYERS));
    deskSync.changed('layers');
    await expect.poll(async () => (await user.client.rpc('get_user_settings')).data, { timeout: 10_000 }).toMatchObject({ layers: LAYERS });
    deskSync.stop();

    on(laptop);
    const laptopSync = new AccountSettingsSync();
    const pulled: string[] = [];
    laptopSync.subscribe((names) => pulled.push(...names));
    await laptopSync.start(user.client, user.id);
    expect(JSON.parse(laptop.getItem('veridraft.layers.v1')!)).toEqual(LAYERS);
    expect(pulled).toEqual(['layers']);
    laptopSync.stop();

    // Offline on the laptop: the change waits, and wins at the next start.
    const renamed = [
      { ...LAYERS[0], name: '기본' },
      { id: 'p', name: '배관', color: '#2563EB', visible: false, locked: false, order: 1 },
    ];
    laptop.setItem('veridraft.layers.v1', JSON.stringify(renamed));
    laptopSync.changed('layers');
    await laptopSync.start(user.client, user.id);
    expect((await user.client.rpc('get_user_settings')).data).toMatchObject({ layers: renamed });
    expect(JSON.parse(laptop.getItem('veridraft.layers.v1')!)).toEqual(renamed);
    laptopSync.stop();
  });

  it("never pushes another account's local copy, and seeds a new account from a copy made before syncing", async () => {
    const [ana, ben] = [await backend.user(), await backend.user()];
    const shared = machine();
    on(shared);
    shared.setItem('veridraft.toolchest.myTools.v1', JSON.stringify(TOOLS));
    const sync = new AccountSettingsSync();
    await sync.start(ana.client, ana.id);
    await expect.poll(async () => (await ana.client.rpc('get_user_settings')).data, { timeout: 10_000 }).toMatchObject({ my_tools: TOOLS });
    sync.changed('myTools');
    sync.stop();

    await sync.start(ben.client, ben.id);
    await new Promise((resolve) => setTimeout(resolve, 1200));
    expect((await ben.client.rpc('get_user_settings')).data).toBeNull();
    sync.stop();
  });
});
