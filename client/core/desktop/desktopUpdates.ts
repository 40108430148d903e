// The process's one update flow on the desktop, shared by every view that shows its state.
import { useSyncExternalStore } from 'react';
import { diagnostics } from '../diagnostics/diagnostics';
import { desktopBridge } from '../platform/desktopBridge';
import { UpdateFlow } from './updateFlow';
import type { UpdateState } from './updateState';

let flow: UpdateFlow | null = null;

/** The update flow, or null outside the desktop program. */
export function desktopUpdateFlow(): UpdateFlow | null {
  if (flow) return flow;
  const bridge = desktopBridge();
  if (!bridge) return null;
  flow = new UpdateFlow(bridge, diagnostics());
  return flow;
}

const idle: UpdateState = { status: 'idle' };

/** The current update state, re-rendering on every change ("idle" outside the desktop). */
export function useUpdateState(updates: UpdateFlow | null = desktopUpdateFlow()): UpdateState {
  const snapshot = () => (updates ? updates.state : idle);
  return useSyncExternalStore((onChange) => (updates ? updates.subscribe(onChange) : () => undefined), snapshot, snapshot);
}
