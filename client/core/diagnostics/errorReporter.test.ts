import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '../../test/memoryStorage';
import { bundleHashOf, ErrorReporter, type ErrorBatch } from './errorReporter';
import { DiagnosticsLog } from './log';
import { redactedRoute, redactedUrl } from './redactAddress';

let href = 'https://app.example/projects/1?token=secret&x=1#frag';
let batches: ErrorBatch[] = [];
let log: DiagnosticsLog;

function reporter(send = (batch: ErrorBatch) => (batches.push(batch), Promise.resolve())) {
  const r = new ErrorReporter({ send, currentHref: () => href, sessionId: 's1', bundleHash: 'abc123' });
  r.attach(log);
  return r;
}

const sentMessages = () => batches.flatMap((b) => b.events.map((e) => e.message));

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('localStorage', new MemoryStorage());
  batches = [];
  log = new DiagnosticsLog();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('error reporter', () => {
  it('replays earlier errors, ignores other levels and sends one batch 4 s after the first error', async () => {
    log.error('engine', 'early', { stack: 'Error: early\n at a' });
    reporter();
    log.warn('x', 'only a warning');
    log.error('x', 'later');
    await vi.advanceTimersByTimeAsync(3999);
    expect(batches).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(batches).toHaveLength(1);
    expect(batches[0]).toMatchObject({ session_id: 's1', bundle_hash: 'abc123' });
    expect(batches[0]?.events[0]).toEqual({
      message: 'early',
      stack: 'Error: early\n at a',
      url: 'https://app.example/projects/1?token=&x=1',
      route: '/projects/1?token=&x=1',
      level: 'error',
    });
    expect(batches[0]?.events[1]?.stack).toBeUndefined();
  });

  it('reports an error with the same message and first stack line once', async () => {
    reporter();
    log.error('x', 'same', { stack: 'Error: same\n at one' });
    log.error('x', 'same', { stack: 'Error: same\n at two' });
    log.error('x', 'same', { stack: 'Error: same\n at three\n other' });
    log.error('x', 'same', { stack: 'TypeError: same' });
    await vi.advanceTimersByTimeAsync(4000);
    expect(sentMessages()).toEqual(['same', 'same']);
  });

  it('sends at once when 10 are queued, and never more than 60 in all', async () => {
    reporter();
    for (let i = 0; i < 10; i++) log.error('x', `e${i}`);
    expect(batches).toHaveLength(1);
    for (let i = 10; i < 70; i++) log.error('x', `e${i}`);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sentMessages()).toHaveLength(60);
    expect(sentMessages()).not.toContain('e60');
    expect(batches.every((b) => b.events.length <= 10)).toBe(true);
  });

  it('sends what is queued at once when the page is left', async () => {
    const r = reporter();
    log.error('x', 'a');
    log.error('x', 'b');
    r.flushFinal();
    expect(sentMessages()).toEqual(['a', 'b']);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(batches).toHaveLength(1);
  });

  it('ignores a failing send and keeps going', async () => {
    let calls = 0;
    reporter(() => {
      calls++;
      return Promise.reject(new Error('offline'));
    });
    log.error('x', 'a');
    await vi.advanceTimersByTimeAsync(4000);
    log.error('x', 'b');
    await vi.advanceTimersByTimeAsync(4000);
    expect(calls).toBe(2);
    expect(log.entries().filter((e) => e.level === 'error')).toHaveLength(2);
  });
});

describe('address redaction', () => {
  it.each([
    ['https://a.example/share/tok123?sheet=1#x', 'https://a.example/share/[redacted]?sheet=1', '/share/[redacted]?sheet=1'],
    ['https://a.example/external/abc/more', 'https://a.example/external/[redacted]/more', '/external/[redacted]/more'],
    ['https://a.example/quote/q?token=t&token=u', 'https://a.example/quote/[redacted]?token=&token=', '/quote/[redacted]?token=&token='],
    ['https://a.example/invite/plain-token', 'https://a.example/invite/[redacted]', '/invite/[redacted]'],
    [
      'https://a.example/invite/0b6f2a9e-1c3d-4e5f-8a9b-0c1d2e3f4a5b?token=t',
      'https://a.example/invite/0b6f2a9e-1c3d-4e5f-8a9b-0c1d2e3f4a5b?token=',
      '/invite/0b6f2a9e-1c3d-4e5f-8a9b-0c1d2e3f4a5b?token=',
    ],
    ['https://a.example/profile?tab=x', 'https://a.example/profile?tab=x', '/profile?tab=x'],
  ])('%s', (input, url, route) => {
    expect(redactedUrl(input)).toBe(url);
    expect(redactedRoute(input)).toBe(route);
  });

  it('applies to reported link-page errors', async () => {
    href = 'https://app.example/share/SECRET';
    reporter();
    log.error('x', 'boom');
    await vi.advanceTimersByTimeAsync(4000);
    expect(JSON.stringify(batches)).not.toContain('SECRET');
  });
});

describe('bundle hash', () => {
  it.each([
    [['https://a/assets/index-Ab_9-xYz.js'], 'Ab_9-xYz'],
    [['https://a/assets/vendor.js', 'https://a/assets/index-abc12.js'], 'dev'],
    [[], 'dev'],
  ])('%j → %s', (sources, hash) => {
    expect(bundleHashOf(sources)).toBe(hash);
  });
});
