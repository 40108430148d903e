import { describe, expect, it } from 'vitest';
import { initialRoute } from './initialRoute';
import { pickUpInvite } from './invitePickup';
import { parseLinkPage } from './linkPages';
import { parsePath, pathFor, type RouteRecord } from './routeCodec';

const P = '0b6f2a9e-1c3d-4e5f-8a9b-0c1d2e3f4a5b';
const S = 'a1b2c3d4-e5f6-4789-abcd-ef0123456789';
const user = { id: 'u1', name: '김', email: 'k@example.com' };

describe('route codec', () => {
  it.each<[RouteRecord, string]>([
    [{ route: 'dashboard' }, '/'],
    [{ route: 'auth' }, '/'],
    [{ route: 'profile' }, '/profile'],
    [{ route: 'catalog' }, '/catalog'],
    [{ route: 'project', curId: P }, `/projects/${P}`],
    [{ route: 'project' }, '/'],
    [{ route: 'editor', curId: P, sheetId: S }, `/projects/${P}/sheets/${S}`],
    [{ route: 'editor', curId: P }, `/projects/${P}`],
    [{ route: 'editor' }, '/editor'],
  ])('builds %j as %s', (record, path) => {
    expect(pathFor(record)).toBe(path);
  });

  it.each<[string, RouteRecord | null]>([
    ['/', null],
    ['', null],
    ['///', null],
    ['/profile', { route: 'profile' }],
    ['/templates/', { route: 'templates' }],
    ['/inbox', { route: 'inbox' }],
    ['/agents', { route: 'agents' }],
    ['/admin', { route: 'admin' }],
    ['/editor', { route: 'editor' }],
    [`/projects/${P}`, { route: 'project', curId: P }],
    [`/projects/${P}/`, { route: 'project', curId: P }],
    [`/projects/${P}/sheets/${S}`, { route: 'editor', curId: P, sheetId: S }],
    [`/projects/${P}/sheets/${S}//`, { route: 'editor', curId: P, sheetId: S }],
    ['/projects/not-a-uuid', null],
    [`/projects/${P}/sheets`, null],
    ['/profile/extra', null],
    ['/dashboard', null],
    [`/invite/${P}`, null],
  ])('parses %s', (path, record) => {
    expect(parsePath(path)).toEqual(record);
  });
});

describe('link pages', () => {
  it.each([
    ['/external/abc123', { kind: 'external', token: 'abc123' }],
    ['/share/tok/more', { kind: 'share', token: 'tok' }],
    ['/quote/q-1/', { kind: 'quote', token: 'q-1' }],
    ['/share/%ED%86%A0%ED%81%B0', { kind: 'share', token: '토큰' }],
    // A malformed escape keeps the token as written instead of stopping start-up.
    ['/share/%zz', { kind: 'share', token: '%zz' }],
    ['/share/', null],
    ['/sharex/abc', null],
    ['/profile', null],
  ])('%s', (path, page) => {
    expect(parseLinkPage(path)).toEqual(page);
  });
});

describe('invitation pick-up', () => {
  it.each([
    [`/invite/${P}?token=t1&sheet=${S}`, { token: 't1', sheetId: S, cleanedUrl: '/' }],
    ['/invite/segtoken', { token: 'segtoken', sheetId: null, cleanedUrl: '/' }],
    ['/profile?token=t2&x=1#h', { token: 't2', sheetId: null, cleanedUrl: '/profile?x=1#h' }],
    [`/invite/${P}`, null],
    ['/invite/', null],
    ['/', null],
  ])('%s', (address, expected) => {
    expect(pickUpInvite(new URL(address, 'https://app.example'))).toEqual(expected);
  });
});

describe('initial route', () => {
  it.each([
    ['a project link without a user waits for sign-in', `/projects/${P}`, null, {}, { route: 'auth', pendingDeepLink: { route: 'project', curId: P } }],
    [
      'a sheet link with a user opens the project and queues the sheet',
      `/projects/${P}/sheets/${S}`,
      user,
      {},
      { route: 'project', curId: P, queuedSheetId: S },
    ],
    ['an account page without a user keeps its route', '/profile', null, {}, { route: 'profile' }],
    ['a remembered editor becomes its project', '/', user, { route: 'editor', curId: P }, { route: 'project', curId: P }],
    ['a remembered editor without a project becomes the dashboard', '/', user, { route: 'editor' }, { route: 'dashboard' }],
    ['a remembered auth route becomes the dashboard', '/', user, { route: 'auth' }, { route: 'dashboard' }],
    ['another remembered route is kept', '/', user, { route: 'inbox' }, { route: 'inbox' }],
    ['without a user the standalone editor stays', '/', null, { route: 'editor' }, { route: 'editor' }],
    ['without a user anything else asks to sign in', '/', null, { route: 'profile' }, { route: 'auth' }],
  ] as const)('%s', (_name, path, who, nav, expected) => {
    expect(initialRoute(parsePath(path), who, nav, true)).toMatchObject(expected);
  });

  it('demotes a remembered update mode to login and picks the tab by backend', () => {
    expect(initialRoute(null, null, { authMode: 'update' }, true)).toMatchObject({ authMode: 'login', tab: 'overview' });
    expect(initialRoute(null, null, { authMode: 'signup', tab: 'rfis' }, false)).toMatchObject({ authMode: 'signup', tab: 'rfis' });
    expect(initialRoute(null, null, {}, false).tab).toBe('sheets');
  });
});
