// The bell's state: unread count, the loaded list, target details, live rows, read marks and
// acknowledgements. Live rows and panel loads may overlap; a row already listed is not added twice.
// Local read marks come before the backend confirms; their failures are ignored.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useRef, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { uiText } from '../core/i18n/i18n';
import { acknowledge, followNotifications, latestNotifications, lookUpTargets, markAllRead, markRead, unreadCount } from './notificationService';
import { targetOf, type NotificationRow, type NotificationTarget, type TargetDetail } from './notificationTarget';

/** How often relative times refresh while the panel is open. */
export const BELL_TICK_MS = 60_000;

export interface BellState {
  open: boolean;
  unread: number;
  items: NotificationRow[];
  details: ReadonlyMap<string, TargetDetail>;
  loading: boolean;
  error: string | null;
  acknowledged: ReadonlySet<string>;
  acknowledging: ReadonlySet<string>;
  tick: number;
}

export interface BellActions {
  setOpen(open: boolean): void;
  /** Marks the row read (locally first) and records "viewed" for a plan recipient. */
  visit(row: NotificationRow): void;
  acknowledge(row: NotificationRow): void;
  markAll(): void;
}

export function useNotificationBell(client: SupabaseClient | null): [BellState, BellActions] {
  const [open, setOpenState] = useState(false);
  const [unread, setUnread] = useState(0);
  const [items, setItems] = useState<NotificationRow[]>([]);
  const [details, setDetails] = useState<Map<string, TargetDetail>>(new Map());
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [acknowledged, setAcknowledged] = useState<Set<string>>(new Set());
  const [acknowledging, setAcknowledging] = useState<Set<string>>(new Set());
  const [tick, setTick] = useState(0);
  const known = useRef(new Set<string>());

  const addDetails = useCallback(
    async (rows: readonly NotificationRow[]) => {
      if (!client) return;
      const wanted = rows.map(targetOf).filter((t): t is NotificationTarget => t !== null && !known.current.has(t.id));
      if (wanted.length === 0) return;
      const found = await lookUpTargets(client, wanted);
      for (const id of found.keys()) known.current.add(id);
      setDetails((old) => new Map([...old, ...found]));
    },
    [client],
  );

  // Count and live rows for as long as the bell is shown with a signed-in user.
  useEffect(() => {
    if (!client) return;
    let live = true;
    let stop: (() => void) | null = null;
    unreadCount(client).then(
      (n) => live && setUnread(n),
      (failure: Error) => diagnostics().warn('notify', '읽지 않은 알림 수를 읽지 못했습니다', { error: failure.message }),
    );
    void followNotifications(client, (row) => {
      if (!live) return;
      setItems((old) => {
        if (old.some((r) => r.id === row.id)) return old;
        if (!row.read_at) setUnread((n) => n + 1);
        return [row, ...old];
      });
      void addDetails([row]);
    }).then((stopping) => {
      if (live) stop = stopping;
      else stopping();
    });
    return () => {
      live = false;
      stop?.();
    };
  }, [client, addDetails]);

  // Each opening reloads the list; times refresh while it is open.
  useEffect(() => {
    if (!client || !open) return;
    let wanted = true;
    setLoading(true);
    setError(null);
    latestNotifications(client, uiText('notify.loadFailed')).then(
      (rows) => {
        if (!wanted) return;
        setItems(rows);
        setLoading(false);
        void addDetails(rows);
      },
      (failure: Error) => {
        if (!wanted) return;
        setLoading(false);
        setError(failure.message || uiText('notify.loadFailed'));
      },
    );
    const timer = setInterval(() => setTick((t) => t + 1), BELL_TICK_MS);
    return () => {
      wanted = false;
      clearInterval(timer);
    };
  }, [client, open, addDetails]);

  const actions: BellActions = {
    setOpen: setOpenState,
    visit(row) {
      if (!client) return;
      if (!row.read_at) {
        const now = new Date().toISOString();
        setItems((old) => old.map((r) => (r.id === row.id ? { ...r, read_at: now } : r)));
        setUnread((n) => Math.max(0, n - 1));
        markRead(client, [row.id]).catch((failure: Error) => diagnostics().warn('notify', '알림 읽음 표시 실패', { error: failure.message }));
      }
      if (row.plan_recipient_id) {
        acknowledge(client, row.plan_recipient_id, 'viewed', `notification:${row.id}:viewed`).catch((failure: Error) =>
          diagnostics().warn('notify', '열람 확인 기록 실패', { error: failure.message }),
        );
      }
      setOpenState(false);
    },
    acknowledge(row) {
      if (!client || !row.plan_recipient_id || acknowledging.has(row.id) || acknowledged.has(row.id)) return;
      setAcknowledging((old) => new Set(old).add(row.id));
      acknowledge(client, row.plan_recipient_id, 'acknowledged', `notification:${row.id}:acknowledged`)
        .then(
          () => setAcknowledged((old) => new Set(old).add(row.id)),
          () => setError(uiText('notify.ackFailed')),
        )
        .finally(() =>
          setAcknowledging((old) => {
            const next = new Set(old);
            next.delete(row.id);
            return next;
          }),
        );
    },
    markAll() {
      if (!client) return;
      const now = new Date().toISOString();
      setItems((old) => old.map((r) => (r.read_at ? r : { ...r, read_at: now })));
      setUnread(0);
      markAllRead(client).catch((failure: Error) => diagnostics().warn('notify', '모두 읽음 표시 실패', { error: failure.message }));
    },
  };
  return [{ open, unread, items, details, loading, error, acknowledged, acknowledging, tick }, actions];
}
