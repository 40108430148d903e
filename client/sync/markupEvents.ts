// What the sheet's live session (client/collab) and the saving side tell each other, per sheet id.
//
// - The markups-changed signal: emitted after every successful save, delete, publish, retract or
//   review write of a sheet while its live session runs. The live session subscribes with
//   `onMarkupsChanged(sheetId, listener)` and sends "markups" on the sheet channel; the returned
//   function unsubscribes.
// - Auto-share: while the live session of a sheet runs, the live session calls
//   `setLiveSession(sheetId, true)` (and `false` when it leaves). Autosave then writes through
//   auto-share (persist, then publish the rows that are new or already published) instead of the
//   plain persist; `isLiveSession` and `onLiveSessionChange` are what autosave reads.

export type MarkupsChangedReason = 'save' | 'delete' | 'publish' | 'review' | 'owner-edit';

export interface MarkupsChanged {
  sheetId: string;
  reason: MarkupsChangedReason;
}

type Listener<T> = (value: T) => void;

const changedListeners = new Map<string, Set<Listener<MarkupsChanged>>>();
const liveSheets = new Set<string>();
const liveListeners = new Map<string, Set<Listener<boolean>>>();

function subscribe<T>(table: Map<string, Set<Listener<T>>>, key: string, listener: Listener<T>): () => void {
  let set = table.get(key);
  if (!set) table.set(key, (set = new Set()));
  set.add(listener);
  return () => {
    set.delete(listener);
    if (set.size === 0) table.delete(key);
  };
}

export function onMarkupsChanged(sheetId: string, listener: Listener<MarkupsChanged>): () => void {
  return subscribe(changedListeners, sheetId, listener);
}

export function emitMarkupsChanged(sheetId: string, reason: MarkupsChangedReason): void {
  for (const listener of [...(changedListeners.get(sheetId) ?? [])]) listener({ sheetId, reason });
}

export function setLiveSession(sheetId: string, active: boolean): void {
  if (active === liveSheets.has(sheetId)) return;
  if (active) liveSheets.add(sheetId);
  else liveSheets.delete(sheetId);
  for (const listener of [...(liveListeners.get(sheetId) ?? [])]) listener(active);
}

export function isLiveSession(sheetId: string): boolean {
  return liveSheets.has(sheetId);
}

export function onLiveSessionChange(sheetId: string, listener: Listener<boolean>): () => void {
  return subscribe(liveListeners, sheetId, listener);
}
