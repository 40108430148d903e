import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Annotation } from '../editor/annotations/annotation';
import { rectMarkup } from '../test/annotations';
import type { EditorPersistence, SaveStatus } from './editorPersistence';
import { MarkupAutosave, type AutosaveInput } from './markupAutosave';
import type { MarkupChanges } from './markupService';

const EMPTY_RESULT = { upserted: 0, softDeleted: 0, upsertedIds: [], upsertedAnnIds: [] };

const mark = (id: string, updatedAt = '2026-01-01T00:00:00.000Z', author: string | null = 'me'): Annotation => rectMarkup(id, { author, updatedAt });

function setUp(persistence: Partial<EditorPersistence> = {}) {
  const persist = vi.fn(async (_records: readonly Annotation[], _known?: ReadonlySet<string>) => EMPTY_RESULT);
  const statuses: SaveStatus[] = [];
  const autosave = new MarkupAutosave({ persistence: { onPersistMarkups: persist, ...persistence }, userId: 'me', onStatus: (s) => statuses.push(s) });
  const input = (annotations: Annotation[], over: Partial<AutosaveInput> = {}): AutosaveInput => ({
    annotations,
    fileId: 'f0',
    loaded: true,
    readOnly: false,
    online: true,
    ...over,
  });
  return { persist, statuses, autosave, input };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('autosave', () => {
  it('offline keeps edits on the device against what the server last held, and a delete is recorded there', async () => {
    const offline = vi.fn(async (_records: readonly Annotation[], _server: ReadonlyMap<string, number>) => undefined);
    const { persist, statuses, autosave, input } = setUp({ onPersistOfflineMarkups: offline });
    autosave.seed([mark('a'), mark('b')], 'f0');
    // The delete command offline: the row was not deleted on the server, so the snapshot keeps it.
    autosave.update(input([mark('a'), mark('b')], { online: false }));
    autosave.forget(['b']);
    autosave.update(input([mark('a')], { online: false }));
    await vi.advanceTimersByTimeAsync(700);
    autosave.update(input([mark('a'), mark('c')], { online: false }));
    await vi.advanceTimersByTimeAsync(700);
    expect(persist).not.toHaveBeenCalled();
    expect(offline.mock.calls.map((call) => call[0].map((a) => a.id))).toEqual([['a'], ['a', 'c']]);
    // Both saves compare against the server's a and b, not against the previous offline save.
    expect(offline.mock.calls.map((call) => [...call[1].keys()])).toEqual([
      ['a', 'b'],
      ['a', 'b'],
    ]);
    expect(statuses.at(-1)).toBe('saved');
  });

  it('offline without an offline target keeps the edits unsaved', async () => {
    const { persist, statuses, autosave, input } = setUp();
    autosave.seed([mark('a')], 'f0');
    autosave.update(input([mark('a'), mark('b')], { online: false }));
    await vi.advanceTimersByTimeAsync(1000);
    expect(persist).not.toHaveBeenCalled();
    expect(statuses).not.toContain('saved');
    // Back online the change is still pending and goes out.
    autosave.update(input([mark('a'), mark('b')]));
    await vi.advanceTimersByTimeAsync(700);
    expect(persist.mock.calls.map((call) => call[0].map((a) => a.id))).toEqual([['a', 'b']]);
  });

  it('saves the full own list 700 ms after the last change, never foreign markups', async () => {
    const { persist, statuses, autosave, input } = setUp();
    const base = [mark('a'), mark('theirs', undefined, 'other')];
    autosave.seed(base, 'f0');
    autosave.update(input([...base, mark('b')]));
    await vi.advanceTimersByTimeAsync(500);
    autosave.update(input([...base, mark('b'), mark('c')]));
    await vi.advanceTimersByTimeAsync(600);
    expect(persist).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    expect(persist).toHaveBeenCalledTimes(1);
    expect(persist.mock.calls[0]![0].map((a) => a.id)).toEqual(['a', 'b', 'c']);
    expect(statuses).toEqual(['saving', 'saved']);
    autosave.update(input([...base, mark('b'), mark('c')]));
    await vi.advanceTimersByTimeAsync(1000);
    expect(persist).toHaveBeenCalledTimes(1);
  });

  it('the save command writes at once, and holds back while the markups have not loaded', async () => {
    const { persist, statuses, autosave, input } = setUp();
    autosave.update(input([mark('a')], { loaded: false }));
    expect(await autosave.saveNow()).toBeNull();
    autosave.seed([], 'f0');
    autosave.update(input([mark('a'), mark('theirs', undefined, 'other')]));
    expect(await autosave.saveNow()).toBe(1);
    expect(persist.mock.calls.map((call) => call[0].map((a) => a.id))).toEqual([['a']]);
    expect(statuses.at(-1)).toBe('saved');
    // The pending autosave of the same change was folded into it.
    await vi.advanceTimersByTimeAsync(1000);
    expect(persist).toHaveBeenCalledTimes(1);
  });

  it('sends nothing before the file loaded, for a read-only view, or after undoing back to the saved state', async () => {
    const { persist, autosave, input } = setUp();
    autosave.update(input([mark('a')], { loaded: false }));
    autosave.update(input([mark('a')], { readOnly: true }));
    await vi.advanceTimersByTimeAsync(1000);
    autosave.seed([mark('a')], 'f0');
    autosave.update(input([mark('a', '2026-02-01T00:00:00.000Z')]));
    await vi.advanceTimersByTimeAsync(300);
    autosave.update(input([mark('a')]));
    await vi.advanceTimersByTimeAsync(1000);
    expect(persist).not.toHaveBeenCalled();
  });

  it('keeps the snapshot on failure, shows the error, and retries on demand', async () => {
    const { persist, statuses, autosave, input } = setUp();
    persist.mockRejectedValueOnce(new Error('offline'));
    autosave.update(input([mark('a')]));
    await vi.advanceTimersByTimeAsync(700);
    expect(statuses.at(-1)).toBe('error');
    await autosave.retry();
    expect(persist).toHaveBeenCalledTimes(2);
    expect(statuses.at(-1)).toBe('saved');
  });

  it('flushes a pending save at once on leaving, and not again afterwards', async () => {
    const { persist, autosave, input } = setUp();
    autosave.update(input([mark('a')]));
    await autosave.close();
    expect(persist).toHaveBeenCalledTimes(1);
    autosave.update(input([mark('a'), mark('b')]));
    await vi.advanceTimersByTimeAsync(1000);
    expect(persist).toHaveBeenCalledTimes(1);
  });

  it('saves again after a server-side delete is undone', async () => {
    const { persist, autosave, input } = setUp();
    const a = mark('a');
    autosave.seed([a], 'f0');
    autosave.update(input([]));
    autosave.forget(['a']); // the delete command soft-deleted the row at once
    autosave.update(input([a])); // undo, before the autosave ran
    await vi.advanceTimersByTimeAsync(700);
    expect(persist).toHaveBeenCalledTimes(1);
    expect(persist.mock.calls[0]![0].map((r) => r.id)).toEqual(['a']);
  });

  it('passes the ids this view has seen on the server, and uses auto-share while live', async () => {
    const share = vi.fn(async () => EMPTY_RESULT);
    let live = false;
    const { persist, autosave, input } = setUp({ onAutoShareMarkups: share, live: { active: () => live, subscribe: () => () => {} } });
    autosave.seed([mark('loaded')], 'f0');
    autosave.update(input([mark('loaded'), mark('new')]));
    await vi.advanceTimersByTimeAsync(700);
    expect([...persist.mock.calls[0]![1]!].sort()).toEqual(['loaded', 'new']);
    live = true;
    autosave.update(input([mark('loaded'), mark('new'), mark('more')]));
    await vi.advanceTimersByTimeAsync(700);
    expect(share).toHaveBeenCalledTimes(1);
    expect(persist).toHaveBeenCalledTimes(1);
  });
  it('with a change-set writer, autosave and flush send only what changed since the last save; retry and the save command send all', async () => {
    const changes = vi.fn(async (_changes: MarkupChanges, _share: boolean) => EMPTY_RESULT);
    let live = false;
    const { persist, autosave, input } = setUp({
      onSaveMarkupChanges: changes,
      onAutoShareMarkups: vi.fn(),
      live: { active: () => live, subscribe: () => () => {} },
    });
    const [a, b, c] = [mark('a'), mark('b'), mark('c')];
    autosave.seed([a, b, c, mark('theirs', undefined, 'other')], 'f0');
    const sent = () => changes.mock.calls.map(([set, share]) => ({ changed: set.changed.map((r) => r.id), removed: set.removed, share }));

    autosave.update(input([mark('a', '2026-02-01T00:00:00.000Z'), c, mark('d')]));
    await vi.advanceTimersByTimeAsync(700);
    expect(sent()).toEqual([{ changed: ['a', 'd'], removed: ['b'], share: false }]);

    // A failed save keeps its changes for the next one.
    changes.mockRejectedValueOnce(new Error('offline'));
    live = true;
    autosave.update(input([mark('a', '2026-02-01T00:00:00.000Z'), mark('d'), mark('e')]));
    await vi.advanceTimersByTimeAsync(700);
    autosave.update(input([mark('a', '2026-02-01T00:00:00.000Z'), mark('d'), mark('e'), mark('f')]));
    await autosave.flush();
    expect(sent().slice(1)).toEqual([
      { changed: ['e'], removed: ['c'], share: true },
      { changed: ['e', 'f'], removed: ['c'], share: true },
    ]);

    expect(await autosave.saveNow()).toBe(4);
    expect(persist).not.toHaveBeenCalled();
    expect(changes).toHaveBeenCalledTimes(3);
  });
});
