import { describe, expect, it } from 'vitest';
import { flushLockName, queueLocked, queuedLockCount, withFlushLock } from './flushLock';

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('flush lock', () => {
  it('runs tasks of one name one after the other, also after a failure, and forgets the name when idle', async () => {
    const events: string[] = [];
    let releaseFirst!: () => void;
    const first = queueLocked('vd-flush:s1', () =>
      new Promise<void>((resolve) => {
        events.push('a start');
        releaseFirst = resolve;
      }).then(() => {
        events.push('a end');
        throw new Error('boom');
      }),
    );
    const second = queueLocked('vd-flush:s1', async () => {
      events.push('b');
      return 2;
    });
    const other = queueLocked('vd-flush:s2', async () => {
      events.push('other');
    });
    await tick();
    expect(events).toEqual(['a start', 'other']);
    releaseFirst();
    await expect(first).rejects.toThrow('boom');
    await expect(second).resolves.toBe(2);
    await other;
    expect(events).toEqual(['a start', 'other', 'a end', 'b']);
    await tick();
    expect(queuedLockCount()).toBe(0);
  });

  it('uses the platform lock manager with the sheet lock name when there is one', async () => {
    const asked: string[] = [];
    const locks = {
      request<T>(name: string, options: { mode: 'exclusive' }, task: () => Promise<T>) {
        asked.push(`${name}/${options.mode}`);
        return task();
      },
    };
    await expect(withFlushLock('abc', async () => 7, locks)).resolves.toBe(7);
    expect(asked).toEqual([`${flushLockName('abc')}/exclusive`]);
    expect(flushLockName('abc')).toBe('vd-flush:abc');
  });
});
