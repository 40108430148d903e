// Which markups a layer rename or removal rewrites. Markup layer names are shared with the other
// members of a sheet, so the rewrite is all or nothing: when the layer holds markups the user may
// not change (other members', without the owner's rights), nothing is rewritten and the operation
// is refused, rather than leaving the layer renamed in this view only.
import type { Annotation, Op } from '../annotations/annotation';
import { mayChange, type EditSession } from '../../core/projects/capabilities';
import { layerNameOf } from './layerModel';

export type RelayerPlan = { kind: 'ok'; ids: string[] } | { kind: 'foreign'; count: number };

export function relayerPlan(shown: readonly Annotation[], from: string, session: EditSession | null): RelayerPlan {
  const inLayer = shown.filter((a) => layerNameOf(a) === from);
  const foreign = inLayer.filter((a) => !mayChange(a, session)).length;
  if (foreign > 0) return { kind: 'foreign', count: foreign };
  return { kind: 'ok', ids: inLayer.map((a) => a.id) };
}

export function relayerOps(ids: readonly string[], to: string): Op[] {
  return ids.map((id): Op => ({ op: 'update', id, changes: { layer: to } }));
}
