import { describe, expect, it, vi } from 'vitest';
import { emitMarkupsChanged, isLiveSession, onLiveSessionChange, onMarkupsChanged, setLiveSession } from './markupEvents';

describe('markup events', () => {
  it('delivers the markups-changed signal to the sheet’s subscribers until they unsubscribe', () => {
    const heard = vi.fn();
    const other = vi.fn();
    const stop = onMarkupsChanged('s1', heard);
    onMarkupsChanged('s2', other);
    emitMarkupsChanged('s1', 'save');
    stop();
    emitMarkupsChanged('s1', 'delete');
    expect(heard).toHaveBeenCalledTimes(1);
    expect(heard).toHaveBeenCalledWith({ sheetId: 's1', reason: 'save' });
    expect(other).not.toHaveBeenCalled();
  });

  it('tells autosave when a sheet’s live session starts and stops, once per change', () => {
    const changes: boolean[] = [];
    const stop = onLiveSessionChange('s3', (active) => changes.push(active));
    setLiveSession('s3', true);
    setLiveSession('s3', true);
    expect(isLiveSession('s3')).toBe(true);
    setLiveSession('s3', false);
    stop();
    expect(changes).toEqual([true, false]);
    expect(isLiveSession('s3')).toBe(false);
  });
});
