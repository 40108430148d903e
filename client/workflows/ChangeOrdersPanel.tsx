// The change-order panel ("통합변경(ECO)"): the project's change orders, one opened with its
// status action and links, and the create dialog. Inside a submittal it carries that submittal as
// its preset link.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';
import { can } from '../core/projects/capabilities';
import type { Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import { Dialog } from '../core/ui/Dialog';
import {
  addLink,
  CHANGE_ORDER_ACTIONS,
  CHANGE_ORDER_REASONS,
  createChangeOrder,
  deleteChangeOrder,
  listChangeOrders,
  listLinks,
  removeLink,
  stepChangeOrder,
  type ChangeOrderLink,
  type ChangeOrderRow,
  type LinkTarget,
} from './changeOrderService';

export interface PresetLink extends LinkTarget {
  label: string;
}

export interface ChangeOrdersPanelProps {
  client: SupabaseClient;
  projectId: string;
  projectName: string;
  role: Role;
  preset?: PresetLink;
}

const STATUS_TONE: Record<string, string> = { draft: 'neutral', closed: 'neutral', open: 'accent', approved: 'success', rejected: 'danger', void: 'neutral' };

function statusKey(status: string): TextKey {
  return status in STATUS_TONE ? (`changeOrders.status.${status}` as TextKey) : 'changeOrders.status.draft';
}

export function ChangeOrdersPanel({ client, projectId, projectName, role, preset }: ChangeOrdersPanelProps) {
  const t = useT();
  const [orders, setOrders] = useState<ChangeOrderRow[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [openId, setOpenId] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const mayManage = can(role, 'manageChangeOrders');

  const reload = useCallback(() => {
    listChangeOrders(client, projectId).then(setOrders, (failure: Error) => setError(failure.message || t('changeOrders.loadFailed')));
  }, [client, projectId, t]);
  useEffect(reload, [reload]);

  const current = orders?.find((o) => o.id === openId) ?? null;
  return (
    <section className="vd-sub-section" aria-label={t('changeOrders.title')}>
      <header className="vd-row">
        <h3>{t('changeOrders.title')}</h3>
        <span className="vd-muted">{t('changeOrders.count', { n: orders?.length ?? 0 })}</span>
        {mayManage && (
          <Button variant="primary" disabled={orders === null} onClick={() => setCreating(true)}>
            {t('changeOrders.new')}
          </Button>
        )}
      </header>
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}
      {orders && orders.length === 0 && (
        <>
          <p>{t('changeOrders.empty')}</p>
          <p className="vd-muted">{t('changeOrders.intro')}</p>
          {!preset && <p className="vd-muted">{t('changeOrders.emptyHint')}</p>}
        </>
      )}
      <ul className="vd-co-list">
        {(orders ?? []).map((order) => (
          <li key={order.id} className="vd-row">
            <button
              type="button"
              className="vd-link-button"
              aria-expanded={order.id === openId}
              onClick={() => setOpenId(order.id === openId ? null : order.id)}
            >
              #{order.number} {order.title}
            </button>
            <span className={`vd-badge vd-badge-${STATUS_TONE[order.status] ?? 'neutral'}`}>{t(statusKey(order.status))}</span>
          </li>
        ))}
      </ul>
      {current && (
        <ChangeOrderDetail
          client={client}
          order={current}
          projectName={projectName}
          role={role}
          preset={preset}
          onChanged={reload}
          onDeleted={() => {
            setOpenId(null);
            reload();
          }}
        />
      )}
      {creating && (
        <CreateChangeOrder
          client={client}
          projectId={projectId}
          preset={preset}
          onClose={() => setCreating(false)}
          onCreated={(order) => {
            setCreating(false);
            setOpenId(order.id);
            reload();
          }}
          onFailed={setError}
        />
      )}
    </section>
  );
}

function ChangeOrderDetail(props: {
  client: SupabaseClient;
  order: ChangeOrderRow;
  projectName: string;
  role: Role;
  preset?: PresetLink;
  onChanged(): void;
  onDeleted(): void;
}) {
  const { client, order, projectName, role, preset, onChanged, onDeleted } = props;
  const t = useT();
  const [links, setLinks] = useState<ChangeOrderLink[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mayManage = can(role, 'manageChangeOrders');

  const reloadLinks = useCallback(() => {
    listLinks(client, order.id).then(setLinks, (failure: Error) => setError(failure.message));
  }, [client, order.id]);
  useEffect(reloadLinks, [reloadLinks]);

  const run = async (work: () => Promise<unknown>, fallback: TextKey) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError((failure as Error).message || t(fallback));
    } finally {
      setBusy(false);
      reloadLinks();
      onChanged();
    }
  };

  const remove = async () => {
    const ok = await confirm({
      title: t('changeOrders.deleteTitle'),
      message: t('changeOrders.deleteQuestion'),
      confirmLabel: t('changeOrders.delete'),
      danger: true,
    });
    if (!ok) return;
    try {
      await deleteChangeOrder(client, order.id);
      onDeleted();
    } catch (failure) {
      setError((failure as Error).message || t('changeOrders.deleteFailed'));
    }
  };

  const presetLinked = preset && links.some((l) => l.linked_type === preset.linked_type && l.linked_id === preset.linked_id);
  return (
    <div className="vd-sub-section" aria-label={`#${order.number} ${order.title}`}>
      <p className="vd-muted">{[projectName, t('changeOrders.title'), `#${order.number}`].join(' → ')}</p>
      <h4>
        #{order.number} {order.title} <span className={`vd-badge vd-badge-${STATUS_TONE[order.status] ?? 'neutral'}`}>{t(statusKey(order.status))}</span>
      </h4>
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}
      {mayManage && (
        <div className="vd-row">
          {(CHANGE_ORDER_ACTIONS[order.status] ?? []).map(({ to, action }) => (
            <Button
              key={to}
              variant={action === 'reject' ? 'danger' : 'primary'}
              disabled={busy}
              onClick={() => void run(() => stepChangeOrder(client, order, to), 'changeOrders.actionFailed')}
            >
              {t(`changeOrders.action.${action}`)}
            </Button>
          ))}
        </div>
      )}
      <h4>{t('changeOrders.links')}</h4>
      {links.length === 0 && <p className="vd-muted">{t('changeOrders.noLinks')}</p>}
      <ul className="vd-co-list">
        {links.map((link) => (
          <li key={link.id} className="vd-row">
            <span title={link.linked_id}>
              {t(`changeOrders.link.${link.linked_type}`)} #{link.linked_id.slice(0, 8)}
            </span>
            {mayManage && (
              <Button variant="quiet" disabled={busy} onClick={() => void run(() => removeLink(client, link.id), 'changeOrders.actionFailed')}>
                {t('changeOrders.unlink')}
              </Button>
            )}
          </li>
        ))}
      </ul>
      <div className="vd-row">
        {mayManage && preset && !presetLinked && order.status !== 'closed' && order.status !== 'void' && (
          <Button disabled={busy} onClick={() => void run(() => addLink(client, order.id, preset), 'changeOrders.actionFailed')}>
            {t('changeOrders.linkPreset', { label: preset.label })}
          </Button>
        )}
        {can(role, 'deleteChangeOrders') && (
          <Button variant="danger" disabled={busy} onClick={() => void remove()}>
            {t('changeOrders.delete')}
          </Button>
        )}
      </div>
    </div>
  );
}

function CreateChangeOrder(props: {
  client: SupabaseClient;
  projectId: string;
  preset?: PresetLink;
  onClose(): void;
  onCreated(order: ChangeOrderRow): void;
  onFailed(message: string): void;
}) {
  const { client, projectId, preset, onClose, onCreated, onFailed } = props;
  const t = useT();
  const [title, setTitle] = useState('');
  const [reason, setReason] = useState<string>('other');
  const [amount, setAmount] = useState('');
  const [description, setDescription] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    if (!title.trim()) return;
    setBusy(true);
    setError(null);
    try {
      const amountValue = amount.trim() === '' ? null : Number(amount);
      const order = await createChangeOrder(client, projectId, {
        title: title.trim(),
        reasonType: reason,
        description: description.trim() || null,
        impactAmount: amountValue !== null && Number.isFinite(amountValue) ? amountValue : null,
        links: preset ? [{ linked_type: preset.linked_type, linked_id: preset.linked_id }] : [],
      });
      onCreated(order);
    } catch (failure) {
      const message = (failure as Error).message || t('changeOrders.createFailed');
      setError(message);
      onFailed(message);
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog title={t('changeOrders.new')} onClose={onClose} closeOnOutsideClick={false}>
      <form
        className="vd-form"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <label>
          {t('changeOrders.field.title')}
          <input value={title} onChange={(e) => setTitle(e.target.value)} required />
        </label>
        <label>
          {t('changeOrders.field.reason')}
          <select value={reason} onChange={(e) => setReason(e.target.value)}>
            {CHANGE_ORDER_REASONS.map((r) => (
              <option key={r} value={r}>
                {t(`changeOrders.reason.${r}`)}
              </option>
            ))}
          </select>
        </label>
        <label>
          {t('changeOrders.field.amount')}
          <input type="number" inputMode="numeric" value={amount} onChange={(e) => setAmount(e.target.value)} />
        </label>
        <label>
          {t('changeOrders.field.description')}
          <textarea rows={3} value={description} onChange={(e) => setDescription(e.target.value)} />
        </label>
        {error && (
          <p role="alert" className="vd-issues-error">
            {error}
          </p>
        )}
        <div className="vd-row">
          <Button type="submit" variant="primary" disabled={busy || !title.trim()}>
            {busy ? t('changeOrders.creating') : t('changeOrders.create')}
          </Button>
          <Button type="button" onClick={onClose}>
            {t('submittals.cancel')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
