// Keeps a project's sheet list current with the markup counts the server writes on each sheet.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useRef } from 'react';
import { watchSheetCounts } from './sheetCounts';

export function useSheetCountFeed(client: SupabaseClient | null, projectId: string | null, onCount: (sheetId: string, count: number) => void): void {
  const latest = useRef(onCount);
  latest.current = onCount;
  useEffect(() => {
    if (!client || !projectId) return;
    return watchSheetCounts(client, projectId, (sheetId, count) => latest.current(sheetId, count));
  }, [client, projectId]);
}
