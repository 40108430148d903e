// When the offline flush runs: at start once signed in and online, at every offline→online change,
// and when the version gate lifts a block. One run at a time; a run asked for meanwhile follows it.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect } from 'react';
import { isOffline } from '../../core/shell/useOnline';
import { toast } from '../../core/ui/toastService';
import { subscribeGate, syncHeld } from '../versionGate/gateState';
import { offlineCache } from './offlineCache';
import { flushAll, flushSummary, type FlushResult } from './offlineFlush';

let running: Promise<void> | null = null;
let again = false;

/** Tells the user the outcome of a flush (nothing when all went through quietly). */
export function announceFlush(results: readonly FlushResult[]): void {
  const message = flushSummary(results);
  if (message) toast.info(message);
}

export function runFlush(client: SupabaseClient, userId: string): Promise<void> {
  if (running) {
    again = true;
    return running;
  }
  running = (async () => {
    do {
      again = false;
      const cache = await offlineCache();
      if (!cache || syncHeld() || isOffline()) return;
      announceFlush(await flushAll({ client, cache, userId, held: syncHeld }));
    } while (again);
  })().finally(() => {
    running = null;
  });
  return running;
}

export function useOfflineFlush(client: SupabaseClient | null, userId: string | null, online: boolean): void {
  useEffect(() => {
    if (client && userId && online) void runFlush(client, userId);
  }, [client, userId, online]);
  useEffect(() => {
    if (!client || !userId) return;
    let held = syncHeld();
    return subscribeGate(() => {
      const wasHeld = held;
      held = syncHeld();
      if (wasHeld && !held) void runFlush(client, userId);
    });
  }, [client, userId]);
}
