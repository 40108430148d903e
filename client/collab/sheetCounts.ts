// Markup counts of a project's sheets, kept current for the sheet list.
import type { SupabaseClient } from '@supabase/supabase-js';
import { diagnostics } from '../core/diagnostics/diagnostics';

/** The count a changed sheet row carries: `markup_count` floored, at least 0, 0 when not a number. */
export function markupCountOf(row: unknown): { id: string; count: number } | null {
  if (typeof row !== 'object' || row === null) return null;
  const { id, markup_count: raw } = row as { id?: unknown; markup_count?: unknown };
  if (typeof id !== 'string') return null;
  const n = Number(raw);
  return { id, count: Number.isFinite(n) ? Math.max(0, Math.floor(n)) : 0 };
}

export function watchSheetCounts(client: SupabaseClient | null, projectId: string, onCount: (sheetId: string, count: number) => void): () => void {
  if (!client) return () => {};
  let stopped = false;
  let remove: (() => void) | null = null;
  void client.auth.getSession().then(async ({ data }) => {
    if (stopped) return;
    if (data.session) await client.realtime.setAuth(data.session.access_token);
    if (stopped) return;
    const channel = client
      .channel(`collab:sheet-counts:${projectId}`, { config: { private: true } })
      .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'sheets', filter: `project_id=eq.${projectId}` }, (change) => {
        const counted = markupCountOf(change.new);
        if (counted) onCount(counted.id, counted.count);
      })
      .subscribe((status) => {
        if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') {
          diagnostics().warn('collab', `sheet-counts 채널 상태: ${status}`, { project: projectId.slice(0, 8) });
        }
      });
    remove = () => void client.removeChannel(channel);
  });
  return () => {
    stopped = true;
    remove?.();
  };
}
