// The backend calls of change orders and their links.
import type { SupabaseClient } from '@supabase/supabase-js';

export const CHANGE_ORDER_REASONS = ['scope', 'budget', 'schedule', 'design', 'other'] as const;
export type LinkedType = 'submittal' | 'markup' | 'issue';

export interface ChangeOrderRow {
  id: string;
  project_id: string;
  number: number;
  title: string;
  status: string;
}

export interface ChangeOrderLink {
  id: string;
  change_order_id: string;
  linked_type: LinkedType;
  linked_id: string;
  created_at: string;
}

export interface LinkTarget {
  linked_type: LinkedType;
  linked_id: string;
}

export interface NewChangeOrder {
  title: string;
  reasonType: string;
  description: string | null;
  /** None when the field was left blank, never 0. */
  impactAmount: number | null;
  links: LinkTarget[];
}

async function call<T>(client: SupabaseClient, name: string, args: Record<string, unknown>): Promise<T> {
  const { data, error } = await client.rpc(name, args);
  if (error) throw new Error(error.message);
  return data as T;
}

export async function listChangeOrders(client: SupabaseClient, projectId: string): Promise<ChangeOrderRow[]> {
  const { data, error } = await client.from('change_orders').select('id, project_id, number, title, status').eq('project_id', projectId).order('number');
  if (error) throw new Error(error.message);
  return (data ?? []) as ChangeOrderRow[];
}

export function createChangeOrder(client: SupabaseClient, projectId: string, input: NewChangeOrder): Promise<ChangeOrderRow> {
  return call(client, 'create_change_order', {
    p_project: projectId,
    p_title: input.title,
    p_reason_type: input.reasonType,
    p_description: input.description,
    p_impact_amount: input.impactAmount,
    p_links: input.links,
  });
}

/** One step of the status table; `expected` is the status the user last saw. */
export function stepChangeOrder(client: SupabaseClient, order: ChangeOrderRow, to: string): Promise<ChangeOrderRow> {
  if (to === 'approved') return call(client, 'approve_change_order', { p_co_id: order.id, p_approval_notes: null });
  return call(client, 'set_change_order_status', { p_co_id: order.id, p_status: to, p_expected: order.status });
}

export async function deleteChangeOrder(client: SupabaseClient, id: string): Promise<void> {
  const { error } = await client.from('change_orders').delete().eq('id', id);
  if (error) throw new Error(error.message);
}

export async function listLinks(client: SupabaseClient, orderId: string): Promise<ChangeOrderLink[]> {
  const { data, error } = await client.from('change_order_links').select('*').eq('change_order_id', orderId).order('created_at');
  if (error) throw new Error(error.message);
  return (data ?? []) as ChangeOrderLink[];
}

export function addLink(client: SupabaseClient, orderId: string, target: LinkTarget): Promise<ChangeOrderLink> {
  return call(client, 'add_change_order_link', { p_co_id: orderId, p_linked_type: target.linked_type, p_linked_id: target.linked_id, p_impact_notes: '' });
}

export function removeLink(client: SupabaseClient, linkId: string): Promise<void> {
  return call(client, 'remove_change_order_link', { p_link_id: linkId });
}

/** The action a status offers (submit, approve or reject, close, reopen); closed and void offer none. */
export const CHANGE_ORDER_ACTIONS: Record<string, readonly { to: string; action: 'submit' | 'approve' | 'reject' | 'close' | 'reopen' }[]> = {
  draft: [{ to: 'open', action: 'submit' }],
  open: [
    { to: 'approved', action: 'approve' },
    { to: 'rejected', action: 'reject' },
  ],
  approved: [{ to: 'closed', action: 'close' }],
  rejected: [{ to: 'open', action: 'reopen' }],
};
