// The bell in the top bar: a badge with the unread count and a panel of the latest notifications,
// each leading to its target. Shown only with a configured backend and a signed-in user.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Bell } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useLang, useT } from '../core/i18n/i18n';
import { kindLook } from './notificationKinds';
import { badgeText, referenceOf, targetOf, type NotificationRow, type TargetKind } from './notificationTarget';
import { notificationAge } from './notificationTime';
import { useNotificationBell } from './useNotificationBell';
import './notify.css';

/** Where an opened notification leads; the shell opens it. */
export interface OpenTarget {
  kind: TargetKind | 'invitation';
  projectId: string | null;
  entityId: string | null;
  chainId?: string | null;
  messageId?: string | null;
}

export interface NotificationBellProps {
  client: SupabaseClient | null;
  onOpenTarget(target: OpenTarget): void;
}

export function NotificationBell({ client, onOpenTarget }: NotificationBellProps) {
  const t = useT();
  const lang = useLang();
  const [state, actions] = useNotificationBell(client);
  const root = useRef<HTMLDivElement>(null);
  const { open } = state;
  const { setOpen } = actions;

  useEffect(() => {
    if (!open) return;
    const outside = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', outside);
    return () => document.removeEventListener('mousedown', outside);
  }, [open, setOpen]);

  if (!client) return null;
  const badge = badgeText(state.unread);
  // state.tick changes every minute while open, so this render reads the clock again.
  const now = Date.now();

  const visit = (row: NotificationRow) => {
    actions.visit(row);
    const target = targetOf(row);
    if (row.kind === 'invitation') {
      onOpenTarget({ kind: 'invitation', projectId: row.project_id, entityId: null });
      return;
    }
    if (!target) return;
    onOpenTarget({
      kind: target.kind,
      projectId: row.project_id,
      entityId: target.id,
      chainId: target.kind === 'issue' ? (state.details.get(target.id)?.chainId ?? null) : undefined,
      messageId: target.kind === 'channel' ? row.message_id : undefined,
    });
  };

  return (
    <div className="vd-bell" ref={root}>
      <button type="button" className="vd-icon-button vd-bell-button" aria-label={t('notify.title')} aria-expanded={open} onClick={() => setOpen(!open)}>
        <Bell size={18} aria-hidden="true" />
        {badge && (
          <span className="vd-bell-badge" data-testid="notification-badge">
            {badge}
          </span>
        )}
      </button>
      {open && (
        <section className="vd-bell-panel" role="dialog" aria-label={t('notify.title')}>
          <header className="vd-bell-head">
            <h2>{t('notify.title')}</h2>
            <button type="button" className="vd-link-button" disabled={state.unread === 0} onClick={actions.markAll}>
              {t('notify.markAllRead')}
            </button>
          </header>
          {state.error && (
            <p className="vd-bell-error" role="alert">
              {state.error}
            </p>
          )}
          {state.loading && state.items.length === 0 ? (
            <p className="vd-bell-empty">{'…'}</p>
          ) : state.items.length === 0 ? (
            <p className="vd-bell-empty">{t('notify.empty')}</p>
          ) : (
            <ul className="vd-bell-list">
              {state.items.map((row) => {
                const look = kindLook(row.kind);
                const target = targetOf(row);
                const detail = target ? state.details.get(target.id) : undefined;
                const ref = referenceOf(row, detail);
                const done = state.acknowledged.has(row.id);
                return (
                  <li key={row.id} className={row.read_at ? 'vd-bell-item' : 'vd-bell-item vd-bell-unread'}>
                    <button type="button" className="vd-bell-open" onClick={() => visit(row)}>
                      <span className="vd-bell-line">
                        <span className="vd-bell-chip" style={{ background: look.color }}>
                          {t(look.label)}
                        </span>
                        <span className="vd-bell-time">{notificationAge(row.created_at, now, lang)}</span>
                        {!row.read_at && <span className="vd-bell-dot" aria-label={t('notify.unread')} />}
                      </span>
                      <span className="vd-bell-ref">
                        <span className={ref.known ? 'vd-bell-ref-known' : 'vd-muted'}>{t(ref.key, ref.vars)}</span>
                        {detail?.title && <span className="vd-bell-title"> {detail.title}</span>}
                      </span>
                      {row.plan_subject && <strong className="vd-bell-subject">{row.plan_subject}</strong>}
                      {row.plan_body && <span className="vd-bell-body">{row.plan_body}</span>}
                    </button>
                    {row.plan_recipient_id && (
                      <button type="button" className="vd-bell-ack" disabled={done || state.acknowledging.has(row.id)} onClick={() => actions.acknowledge(row)}>
                        {done ? t('notify.acknowledged') : t('notify.acknowledge')}
                      </button>
                    )}
                  </li>
                );
              })}
            </ul>
          )}
        </section>
      )}
    </div>
  );
}
