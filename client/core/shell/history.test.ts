import { describe, expect, it } from 'vitest';
import { diagnostics } from '../diagnostics/diagnostics';
import { syncAddress } from './history';

function fakeHistory(pathname: string, search = '', hash = '') {
  const calls: [string, string][] = [];
  const loc = { pathname, search, hash } as Location;
  const hist = {
    state: null,
    pushState: (_s: unknown, _t: string, url: string) => calls.push(['push', url]),
    replaceState: (_s: unknown, _t: string, url: string) => calls.push(['replace', url]),
  } as unknown as History;
  return { loc, hist, calls };
}

describe('address sync', () => {
  it('does nothing when the address already matches', () => {
    const { loc, hist, calls } = fakeHistory('/profile');
    syncAddress({ route: 'profile' }, false, loc, hist);
    expect(calls).toEqual([]);
  });

  it('pushes a new entry for the user’s own moves', () => {
    const { loc, hist, calls } = fakeHistory('/', '?diag=1');
    syncAddress({ route: 'inbox' }, false, loc, hist);
    expect(calls).toEqual([['push', '/inbox']]);
  });

  it('keeps going when the browser refuses the address, and logs the refusal', () => {
    const { loc } = fakeHistory('/');
    const refusing = {
      state: null,
      pushState: () => {
        throw new DOMException("Failed to execute 'pushState' on 'History'", 'SecurityError');
      },
      replaceState: () => {
        throw new DOMException("Failed to execute 'replaceState' on 'History'", 'SecurityError');
      },
    } as unknown as History;
    expect(() => syncAddress({ route: 'inbox' }, false, loc, refusing)).not.toThrow();
    expect(() => syncAddress({ route: 'inbox' }, true, loc, refusing)).not.toThrow();
    const logged = diagnostics()
      .entries()
      .filter((entry) => entry.tag === 'route');
    expect(logged.map((entry) => [entry.level, entry.msg, (entry.data as { url: string }).url])).toEqual([
      ['warn', '주소를 바꾸지 못했습니다', '/inbox'],
      ['warn', '주소를 바꾸지 못했습니다', '/inbox'],
    ]);
  });

  it('replaces the entry after back/forward, keeping query and fragment', () => {
    const { loc, hist, calls } = fakeHistory('/projects/x', '?diag=1', '#top');
    syncAddress({ route: 'dashboard' }, true, loc, hist);
    expect(calls).toEqual([['replace', '/?diag=1#top']]);
  });
});
