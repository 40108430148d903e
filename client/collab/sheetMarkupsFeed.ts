// Row changes of a sheet's markups. A re-subscription after a lost connection calls back too, so
// changes missed while disconnected are fetched.
import type { SupabaseClient } from '@supabase/supabase-js';
import { diagnostics } from '../core/diagnostics/diagnostics';

const TAG = 'collab';

export function watchSheetMarkups(client: SupabaseClient | null, sheetId: string, onChange: () => void): () => void {
  if (!client) return () => {};
  let subscribedOnce = false;
  const channel = client
    .channel(`collab:markups:${sheetId}`, { config: { private: true } })
    .on('postgres_changes', { event: '*', schema: 'public', table: 'markups', filter: `sheet_id=eq.${sheetId}` }, (change) => {
      const row = (change.new ?? {}) as { id?: unknown; visibility?: unknown };
      diagnostics().info(TAG, `postgres_changes 수신: ${change.eventType}`, {
        id: typeof row.id === 'string' ? row.id.slice(0, 8) : null,
        visibility: row.visibility ?? null,
      });
      onChange();
    })
    .subscribe((status) => {
      if (status === 'SUBSCRIBED') {
        if (!subscribedOnce) {
          subscribedOnce = true;
          diagnostics().info(TAG, 'markups 채널 연결됨(SUBSCRIBED)');
        } else {
          diagnostics().info(TAG, 'markups 채널 재연결 — 단절 구간 reconcile refetch');
          onChange();
        }
      } else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT' || status === 'CLOSED') {
        diagnostics().warn(TAG, `markups 채널 상태: ${status}`);
      }
    });
  return () => void client.removeChannel(channel);
}
