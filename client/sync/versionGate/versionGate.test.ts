import { describe, expect, it } from 'vitest';
import { NEUTRAL_GATE, checkVersionGate, evaluateGate, isOlder, parseVersion, type GateState } from './versionGate';

const BLOCKED: GateState = { syncBlocked: true, reason: 'min_unsupported', updateAvailable: true, notice: null };
const answer = (status: number, body: unknown) => async () => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
const manifest = (over: Record<string, unknown> = {}) => ({ latest: '0.0.13', min_supported: '0.0.1', kill_switch: false, notice: null, ...over });

describe('version gate', () => {
  it.each([
    ['1.2', [1, 2, 0]],
    ['1.2.3-beta', [1, 2, 3]],
    ['v1.0.0', [1, 0, 0]],
    ['V2.3.4', [2, 3, 4]],
    ['x.7', [0, 7, 0]],
  ])('parses %s', (text, parts) => expect(parseVersion(text)).toEqual(parts));

  it('compares numerically, not as text', () => {
    expect(isOlder('0.0.10', '0.0.9')).toBe(false);
    expect(isOlder('0.0.4', 'v1.0.0')).toBe(true);
    expect(isOlder('0.0.4', '0.0.4')).toBe(false);
  });

  it.each<[string, Record<string, unknown>, Partial<GateState>]>([
    [
      'min_supported above the current build',
      { min_supported: '0.0.5', latest: '0.0.1' },
      { syncBlocked: true, reason: 'min_unsupported', updateAvailable: true },
    ],
    ['min_supported with a "v"', { min_supported: 'v1.0.0' }, { syncBlocked: true, reason: 'min_unsupported' }],
    ['kill switch on the latest build', { kill_switch: true, latest: '0.0.4' }, { syncBlocked: true, reason: 'kill_switch', updateAvailable: false }],
    ['a newer latest only hints', { latest: '0.0.9' }, { syncBlocked: false, reason: null, updateAvailable: true }],
    ['a notice that is not text', { notice: 5, kill_switch: true }, { notice: null }],
    ['a notice', { notice: '점검 중', kill_switch: true }, { notice: '점검 중' }],
  ])('%s', (_, over, expected) => expect(evaluateGate('0.0.4', manifest(over))).toMatchObject(expected));

  it.each<[string, () => Promise<Response>]>([
    ['a network error', async () => Promise.reject(new TypeError('offline'))],
    ['a 404', answer(404, 'not found')],
    ['a proxy page', answer(200, '<html>login</html>')],
    ['kill_switch as text', answer(200, manifest({ kill_switch: 'true' }))],
  ])('%s after a block keeps the block', async (_, fetcher) => {
    expect(await checkVersionGate({ url: 'http://gate/app-version.json', current: '0.0.4', previous: BLOCKED, fetch: fetcher as typeof fetch })).toBe(BLOCKED);
  });

  it('a valid manifest lifts a block; a first failed check stays neutral', async () => {
    const lifted = await checkVersionGate({ url: 'u', current: '0.0.4', previous: BLOCKED, fetch: answer(200, manifest()) as typeof fetch });
    expect(lifted.syncBlocked).toBe(false);
    expect(await checkVersionGate({ url: 'u', current: '0.0.4', previous: NEUTRAL_GATE, fetch: answer(500, '') as typeof fetch })).toBe(NEUTRAL_GATE);
  });
});
