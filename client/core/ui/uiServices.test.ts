import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmService } from './confirmService';
import { ToastService } from './toastService';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('toasts', () => {
  it('stack in order with counting ids and leave after their default durations', () => {
    const toasts = new ToastService();
    expect(toasts.success('a')).toBe(1);
    expect(toasts.error('b')).toBe(2);
    toasts.show('info', 'kept', 0);
    expect(toasts.current().map((t) => [t.message, t.duration])).toEqual([
      ['a', 3500],
      ['b', 5000],
      ['kept', 0],
    ]);
    vi.advanceTimersByTime(3500);
    expect(toasts.current().map((t) => t.message)).toEqual(['b', 'kept']);
    vi.advanceTimersByTime(1500);
    expect(toasts.current().map((t) => t.message)).toEqual(['kept']);
    toasts.dismiss(3);
    expect(toasts.current()).toEqual([]);
  });
});

describe('confirmation', () => {
  it('answers a pending request with false when a new one arrives', async () => {
    const service = new ConfirmService();
    const first = service.confirm({ title: '1', message: '' });
    const second = service.confirm({ title: '2', message: '' });
    expect(await first).toBe(false);
    service.current()?.answer(true);
    expect(await second).toBe(true);
    expect(service.current()).toBeNull();
  });
});
