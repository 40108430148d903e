import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DIAG_TAIL_KEY, DiagnosticsLog, MAX_ENTRIES, sanitizeData } from './log';

class MemoryStorage {
  private map = new Map<string, string>();
  getItem(key: string) {
    return this.map.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.map.set(key, value);
  }
  removeItem(key: string) {
    this.map.delete(key);
  }
}

beforeEach(() => {
  vi.stubGlobal('localStorage', new MemoryStorage());
});

describe('diagnostics data sanitising', () => {
  it.each([
    ['short strings unchanged', { a: 'x' }, { a: 'x' }],
    ['strings over 600 characters cut with an ellipsis', { s: 'y'.repeat(700) }, { s: `${'y'.repeat(600)}…` }],
    ['results over 4000 characters replaced', Array.from({ length: 20 }, () => 'z'.repeat(300)), '[truncated]'],
    ['unserialisable data as its text form', 10n, '10'],
  ])('%s', (_name, input, expected) => {
    expect(sanitizeData(input)).toEqual(expected);
  });
});

describe('diagnostics log', () => {
  it('keeps the newest 1000 entries with counting sequence numbers', () => {
    const log = new DiagnosticsLog();
    for (let i = 0; i < MAX_ENTRIES + 5; i++) log.info('t', `m${i}`);
    expect(log.entries()).toHaveLength(MAX_ENTRIES);
    expect(log.entries()[0]?.seq).toBe(5);
    expect(log.entries().at(-1)?.msg).toBe(`m${MAX_ENTRIES + 4}`);
  });

  it('carries the last 200 entries into the next session and clears them on request', () => {
    const first = new DiagnosticsLog();
    for (let i = 0; i < 250; i++) first.warn('t', `m${i}`);
    first.saveTail();
    const second = new DiagnosticsLog();
    expect(second.prior()).toHaveLength(200);
    expect(second.prior()[0]?.msg).toBe('m50');
    second.clear();
    expect(second.prior()).toHaveLength(0);
    expect(localStorage.getItem(DIAG_TAIL_KEY)).toBeNull();
    expect(second.entries().map((e) => e.msg)).toEqual(['로그 초기화됨']);
  });

  it('tolerates an unparsable stored tail and failing listeners', () => {
    localStorage.setItem(DIAG_TAIL_KEY, '{not json');
    const log = new DiagnosticsLog();
    expect(log.prior()).toEqual([]);
    const seen: string[] = [];
    log.subscribe(() => {
      throw new Error('listener');
    });
    log.subscribe((entry) => seen.push(entry.msg));
    log.error('x', 'boom');
    expect(seen).toEqual(['boom']);
  });

  it('records verbose entries only while verbose, logging each real switch once', () => {
    const log = new DiagnosticsLog();
    log.verboseInfo('zoom', 'hidden');
    log.setVerbose(true);
    log.setVerbose(true);
    log.verboseInfo('zoom', 'shown');
    log.setVerbose(false);
    expect(log.entries().map((e) => e.msg)).toEqual(['상세 로깅 켜짐 (zoom·cursor 포함)', 'shown', '상세 로깅 꺼짐']);
  });
});
