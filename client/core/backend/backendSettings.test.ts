import { describe, expect, it } from 'vitest';
import { isRecoveryHash } from './backendClient';
import { loadBackendSettings, resolveSettings, type BackendSettings } from './backendSettings';

const origin = 'https://app.example';
const none: BackendSettings = { url: '', publishableKey: '' };
const built: BackendSettings = { url: 'https://api.example', publishableKey: 'sb_publishable_build' };

describe('backend settings', () => {
  it.each<[string, BackendSettings, unknown, BackendSettings]>([
    ['no build key and nothing served is demo mode', none, null, none],
    [
      'the served address and key win',
      built,
      { backendUrl: 'https://served.example', publishableKey: 'sb_served' },
      { url: 'https://served.example', publishableKey: 'sb_served' },
    ],
    ['a served key without an address means the serving origin', none, { publishableKey: 'sb_served' }, { url: origin, publishableKey: 'sb_served' }],
    ['a served empty key keeps the build settings', built, { backendUrl: 'x', publishableKey: '' }, built],
    ['a malformed answer keeps the build settings', built, ['not', 'an', 'object'], built],
    ['a build key without an address means the serving origin', { url: '', publishableKey: 'k' }, null, { url: origin, publishableKey: 'k' }],
    [
      'a served local mailbox is kept',
      none,
      { publishableKey: 'sb_served', localMailbox: 'http://127.0.0.1:8080/_mail' },
      { url: origin, publishableKey: 'sb_served', localMailbox: 'http://127.0.0.1:8080/_mail' },
    ],
    [
      'a mailbox that is not a web address is dropped',
      none,
      { publishableKey: 'sb_served', localMailbox: 'javascript:alert(1)' },
      { url: origin, publishableKey: 'sb_served' },
    ],
  ])('%s', (_name, build, served, expected) => {
    expect(resolveSettings(build, served, origin)).toEqual(expected);
  });

  it.each([
    ['a 404', new Response('nope', { status: 404 })],
    ['the index page served for unknown paths', new Response('<!doctype html>', { status: 200, headers: { 'content-type': 'text/html' } })],
  ])('falls back to the build settings on %s', async (_name, response) => {
    expect(await loadBackendSettings(origin, () => Promise.resolve(response), built, null)).toEqual(built);
  });

  it('takes the settings the desktop host hands over without asking the origin', async () => {
    const refuse = () => Promise.reject(new Error('not asked'));
    const host = { backendUrl: 'https://api.example', publishableKey: 'sb_host', webOrigin: 'https://www.example' };
    expect(await loadBackendSettings('veridraft://app', refuse, none, host)).toEqual({ url: 'https://api.example', publishableKey: 'sb_host' });
  });

  it('asks the backend the desktop host names when the host has no key', async () => {
    const asked: string[] = [];
    const answer = (body: unknown) => (url: string | URL | Request) => {
      asked.push(String(url));
      return Promise.resolve(new Response(JSON.stringify(body), { headers: { 'content-type': 'application/json' } }));
    };
    const host = { backendUrl: 'http://127.0.0.1:8080/', publishableKey: '', webOrigin: 'http://127.0.0.1:8080' };
    expect(await loadBackendSettings('veridraft://app', answer({ backendUrl: 'http://127.0.0.1:8080', publishableKey: 'sb_served' }), none, host)).toEqual({
      url: 'http://127.0.0.1:8080',
      publishableKey: 'sb_served',
    });
    expect(asked).toEqual(['http://127.0.0.1:8080/client-config.json']);
    // A backend that announces no key leaves demo mode on.
    expect(await loadBackendSettings('veridraft://app', answer({ publishableKey: '' }), none, host)).toEqual(none);
    expect(await loadBackendSettings('veridraft://app', () => Promise.reject(new Error('offline')), none, host)).toEqual(none);
  });

  it('falls back when the request fails and uses a served JSON config', async () => {
    expect(await loadBackendSettings(origin, () => Promise.reject(new Error('offline')), none, null)).toEqual(none);
    const served = new Response(JSON.stringify({ backendUrl: origin, publishableKey: 'sb_x' }), { headers: { 'content-type': 'application/json' } });
    expect(await loadBackendSettings(origin, () => Promise.resolve(served), none, null)).toEqual({ url: origin, publishableKey: 'sb_x' });
  });

  it.each([
    ['#access_token=a&type=recovery', true],
    ['#type=recovery&access_token=a', true],
    ['#access_token=a&type=signup', false],
    ['#type=recoveryx', false],
    ['', false],
  ])('recovery hash %s → %s', (hash, expected) => {
    expect(isRecoveryHash(hash)).toBe(expected);
  });
});
