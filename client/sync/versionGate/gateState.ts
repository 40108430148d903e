// The gate state of this device, kept across runs: a blocked state lasts until a valid manifest
// lifts it. Flush and autosave read `syncHeld()` and keep their work on the device meanwhile.
import { useSyncExternalStore } from 'react';
import { NEUTRAL_GATE, type GateState } from './versionGate';

const STORAGE_KEY = 'veridraft.versionGate';
const listeners = new Set<() => void>();

function read(): GateState {
  try {
    const stored = JSON.parse(globalThis.localStorage?.getItem(STORAGE_KEY) ?? 'null') as GateState | null;
    return stored && typeof stored.syncBlocked === 'boolean' ? stored : NEUTRAL_GATE;
  } catch {
    return NEUTRAL_GATE;
  }
}

let current: GateState = read();

export function gateState(): GateState {
  return current;
}

export function setGateState(next: GateState): void {
  current = next;
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, JSON.stringify(next));
  } catch {
    // A device without storage keeps the state for this run only.
  }
  for (const listener of listeners) listener();
}

/** Synchronisation with the backend is paused by the gate. */
export function syncHeld(): boolean {
  return current.syncBlocked;
}

export function subscribeGate(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useGateState(): GateState {
  return useSyncExternalStore(subscribeGate, gateState);
}
