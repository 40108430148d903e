// What the status box shows for work outside the shell itself: upload progress and syncing. Views
// that upload or sync set it; the shell renders it.
import type { BusyState } from './StatusBox';

type Listener = () => void;

let busy: BusyState | null = null;
const listeners = new Set<Listener>();

export const shellStatus = {
  setBusy(next: BusyState | null): void {
    busy = next;
    for (const listener of listeners) listener();
  },
  busy(): BusyState | null {
    return busy;
  },
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};
