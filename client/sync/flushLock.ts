// The per-sheet flush lock "vd-flush:<sheet id>": every persist of a sheet runs inside it so that
// an autosave and a replay never interleave their revive/upsert/delete steps. Windows share the
// browser's named locks where there are any; otherwise tasks queue within this page.

interface LockManagerLike {
  request<T>(name: string, options: { mode: 'exclusive' }, task: () => Promise<T>): Promise<T>;
}

const tails = new Map<string, Promise<unknown>>();

export function flushLockName(sheetId: string): string {
  return `vd-flush:${sheetId}`;
}

/** Chains tasks per name: each starts once the previous one settled, whether it failed or not. */
export function queueLocked<T>(name: string, task: () => Promise<T>): Promise<T> {
  const previous = tails.get(name) ?? Promise.resolve();
  const run = previous.then(task, task);
  const settled = run.then(
    () => undefined,
    () => undefined,
  );
  tails.set(name, settled);
  void settled.then(() => {
    if (tails.get(name) === settled) tails.delete(name);
  });
  return run;
}

/** How many names have tasks queued or running (the queue's entries are dropped when they settle). */
export function queuedLockCount(): number {
  return tails.size;
}

function platformLocks(): LockManagerLike | null {
  const locks = (globalThis.navigator as { locks?: LockManagerLike } | undefined)?.locks;
  return locks && typeof locks.request === 'function' ? locks : null;
}

/** Runs the task holding the sheet's flush lock. The lock never times out. */
export function withFlushLock<T>(sheetId: string, task: () => Promise<T>, locks: LockManagerLike | null = platformLocks()): Promise<T> {
  const name = flushLockName(sheetId);
  return locks ? locks.request(name, { mode: 'exclusive' }, task) : queueLocked(name, task);
}
