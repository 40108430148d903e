import { describe, expect, it } from 'vitest';
import { dumpFileName, errorBadge, filterEntries } from './drawerFilter';
import type { DiagEntry } from './log';

const entries: DiagEntry[] = [
  { seq: 0, t: 0, level: 'info', tag: 'diag', msg: '세션 진단 시작' },
  { seq: 1, t: 1, level: 'warn', tag: 'pdf', msg: 'slow page', data: { page: 7 } },
  { seq: 2, t: 2, level: 'error', tag: 'markup', msg: 'save failed', data: { sheet: 'S-101' } },
  { seq: 3, t: 3, level: 'info', tag: 'pdf', msg: 'opened' },
];

describe('diagnostics drawer', () => {
  it.each([
    [{ tag: null, level: 'all', search: '' }, [3, 2, 1, 0]],
    [{ tag: 'pdf', level: 'all', search: '' }, [3, 1]],
    [{ tag: null, level: 'error', search: '' }, [2]],
    [{ tag: null, level: 'all', search: 's-101' }, [2]],
    [{ tag: null, level: 'all', search: 'MARKUP' }, [2]],
    [{ tag: 'pdf', level: 'warn', search: 'page' }, [1]],
  ] as const)('filter %j shows %j newest first', (filter, seqs) => {
    expect(filterEntries(entries, filter).map((e) => e.seq)).toEqual(seqs);
  });

  it('counts errors in the badge, capped at 99+', () => {
    expect(errorBadge(entries.slice(0, 2))).toBeNull();
    expect(errorBadge(entries)).toBe('1');
    expect(errorBadge(Array.from({ length: 100 }, (_, i) => ({ ...entries[2]!, seq: i })))).toBe('99+');
  });

  it('names the download after the time', () => {
    expect(dumpFileName(new Date('2026-03-04T05:06:07.089Z'))).toBe('qv-diag-2026-03-04T05-06-07-089Z.json');
  });
});
