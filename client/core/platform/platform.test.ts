import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge, DesktopCommand } from './desktopBridge';
import type { MobileBridge } from './mobileBridge';
import { createPlatformAdapter } from './platformAdapter';
import { detectPlatform, type PlatformEnv } from './platformKind';

function media(matching: string[]): PlatformEnv['matchMedia'] {
  return (query) => ({ matches: matching.includes(query) });
}

const nativeMobile = { isNativePlatform: () => true } as MobileBridge;
const browserMobileBridge = { isNativePlatform: () => false } as MobileBridge;
const desktop = { invoke: vi.fn() } as unknown as DesktopBridge;
const narrowTouch = media(['(pointer: coarse)', '(max-width: 820px)']);

afterEach(() => vi.unstubAllGlobals());

describe('platform detection', () => {
  it.each<[string, PlatformEnv | null, string, string]>([
    ['no window', null, 'web', 'web'],
    ['desktop bridge present', { veridraftDesktop: desktop, matchMedia: narrowTouch }, 'desktop', 'desktop'],
    ['native mobile shell', { veridraftMobile: nativeMobile }, 'mobile', 'mobile'],
    ['narrow touch browser', { matchMedia: narrowTouch }, 'mobile', 'web'],
    ['mobile bridge that is not native', { veridraftMobile: browserMobileBridge, matchMedia: media([]) }, 'web', 'web'],
    ['wide touch screen', { matchMedia: media(['(pointer: coarse)']) }, 'web', 'web'],
    ['no media queries', {}, 'web', 'web'],
    [
      'media queries that throw',
      {
        matchMedia: () => {
          throw new Error('x');
        },
      },
      'web',
      'web',
    ],
  ])('%s', (_name, env, kind, adapterKind) => {
    expect(detectPlatform(env)).toBe(kind);
    expect(createPlatformAdapter(env).kind).toBe(adapterKind);
  });
});

describe('desktop adapter', () => {
  function withBridge(answers: Partial<Record<DesktopCommand, unknown>>) {
    const calls: [string, unknown][] = [];
    const bridge = {
      invoke: (command: DesktopCommand, args: unknown) => {
        calls.push([command, args]);
        return Promise.resolve(answers[command] ?? null);
      },
    } as unknown as DesktopBridge;
    vi.stubGlobal('window', { veridraftDesktop: bridge });
    return calls;
  }

  it('opens the first path of a list answer and names it by its last component', async () => {
    const calls = withBridge({ dialog_open: ['C:\\도면\\A-101.pdf', '/other.pdf'], file_read: btoa('%PDF') });
    const file = await createPlatformAdapter().openPdf();
    expect(file?.name).toBe('A-101.pdf');
    expect(new TextDecoder().decode(file?.data)).toBe('%PDF');
    expect(calls[0]).toEqual(['dialog_open', { filters: [{ name: 'PDF', extensions: ['pdf'] }], multiple: false }]);
    expect(calls[1]).toEqual(['file_read', { path: 'C:\\도면\\A-101.pdf' }]);
  });

  it('writes nothing when a dialog is cancelled', async () => {
    const calls = withBridge({ dialog_open: null, dialog_save: null });
    const adapter = createPlatformAdapter();
    expect(await adapter.openPdf()).toBeNull();
    expect(await adapter.saveFile('out.pdf', new Uint8Array([1]))).toBe(false);
    expect(calls.map(([command]) => command)).toEqual(['dialog_open', 'dialog_save']);
  });

  it('saves the bytes as base64 to the chosen path', async () => {
    const calls = withBridge({ dialog_save: '/home/u/out.pdf' });
    expect(await createPlatformAdapter().saveFile('out.pdf', new Uint8Array([0, 255, 16]))).toBe(true);
    expect(calls).toEqual([
      ['dialog_save', { defaultPath: 'out.pdf' }],
      ['file_write', { path: '/home/u/out.pdf', base64: 'AP8Q' }],
    ]);
  });

  it('fails with the plug-in message once the bridge is gone', async () => {
    withBridge({});
    const adapter = createPlatformAdapter();
    vi.stubGlobal('window', {});
    await expect(adapter.openPdf()).rejects.toThrow('대화상자 플러그인을 불러오지 못했습니다');
  });
});

describe('mobile adapter', () => {
  it('shares a saved file from the cache folder and answers nothing when the inbox is unreadable', async () => {
    const bridge: MobileBridge = {
      isNativePlatform: () => true,
      readDocument: () => Promise.reject(new Error('missing')),
      writeCache: vi.fn(() => Promise.resolve('file:///cache/out.pdf')),
      share: vi.fn(() => Promise.resolve()),
    };
    vi.stubGlobal('window', { veridraftMobile: bridge });
    const adapter = createPlatformAdapter();
    expect(adapter.kind).toBe('mobile');
    expect(await adapter.openPdf()).toBeNull();
    await adapter.saveFile('out.pdf', new Uint8Array([104, 105]));
    expect(bridge.writeCache).toHaveBeenCalledWith('out.pdf', 'aGk=');
    expect(bridge.share).toHaveBeenCalledWith({ title: 'out.pdf', url: 'file:///cache/out.pdf', dialogTitle: 'PDF 공유' });
  });
});
