// The layers of an editor view: the user's stored list (kept in the preferences store and in their
// account), the automatic layers of the markups shown, the active layer, and the layer operations.
// Adding, renaming and removing a layer are one undo step with the markups they rewrite.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { uiText } from '../../core/i18n/i18n';
import { accountSettingPref, accountSettings } from '../../core/prefs/accountSettings';
import { readJson, writeJson } from '../../core/prefs/preferencesStore';
import type { EditSession } from '../../core/projects/capabilities';
import { BASE_LAYER, type Annotation } from '../annotations/annotation';
import type { AnnotationStore } from '../annotations/annotationStore';
import {
  activeLayerOf,
  addLayerPlan,
  displayedLayers,
  layerNameOf,
  layerSets,
  parseStoredLayers,
  patchLayer,
  removeLayerPlan,
  renameLayerPlan,
  reorderLayers,
  type Layer,
  type LayerPatch,
} from './layerModel';
import { relayerOps, relayerPlan } from './relayerMarkups';

const LAYERS_KEY = accountSettingPref('layers');

function readStored(): Layer[] {
  return parseStoredLayers(readJson<unknown>(LAYERS_KEY));
}

export interface LayerOptions {
  store: AnnotationStore;
  /** Everything the view shows: its layer names make the automatic layers. */
  shown: readonly Annotation[];
  session: EditSession | null;
  /** True, after saying why, when the view may not change markups. */
  refused(): boolean;
  adopt(ids: readonly string[]): void;
  /** Markups a layer step rewrote, to be saved. */
  onEdited(ids: readonly string[]): void;
  setStatus(text: string): void;
}

export function useLayers(options: LayerOptions) {
  const latest = useRef(options);
  latest.current = options;
  const [stored, setStored] = useState<Layer[]>(readStored);
  const [activeId, setActiveId] = useState<string | null>(null);

  // Another machine's settings, taken at sign-in, replace the list.
  useEffect(() => accountSettings.subscribe((names) => names.includes('layers') && setStored(readStored())), []);

  const names = useMemo(() => options.shown.map(layerNameOf), [options.shown]);
  const layers = useMemo(() => displayedLayers(stored, names), [stored, names]);
  const sets = useMemo(() => layerSets(layers, options.shown), [layers, options.shown]);
  // The canvas redraws everything when the colours change, so they keep their identity while
  // only the markups do.
  const colourKey = JSON.stringify([...sets.colours]);
  const colours = useMemo(() => new Map<string, string>(JSON.parse(colourKey) as [string, string][]), [colourKey]);
  const active = activeLayerOf(layers, activeId);
  const view = useRef({ stored, layers, active });
  view.current = { stored, layers, active };

  const persist = useCallback((next: Layer[]) => {
    setStored(next);
    writeJson(LAYERS_KEY, next);
    accountSettings.changed('layers');
  }, []);

  /** The list change and the markup rewrite as one undo step. */
  const step = useCallback(
    (next: Layer[], rewrite: { ids: readonly string[]; to: string } | null) => {
      const before = view.current.stored;
      const { store } = latest.current;
      const ids = rewrite?.ids ?? [];
      store.applyBatch(rewrite ? relayerOps(ids, rewrite.to) : [], { also: { undo: () => persist(before), redo: () => persist(next) } });
      persist(next);
      if (ids.length > 0) latest.current.onEdited(ids);
    },
    [persist],
  );

  /** The markups of a layer, all of which the user may change; null (after saying why) otherwise. */
  const markupsOf = useCallback((name: string): string[] | null => {
    const o = latest.current;
    const plan = relayerPlan(o.shown, name, o.session);
    if (plan.kind === 'foreign') {
      o.setStatus(uiText('layers.foreignMarkups', { n: plan.count }));
      return null;
    }
    o.adopt(plan.ids);
    return plan.ids.filter((id) => o.store.getById(id));
  }, []);

  const actions = useMemo(() => {
    const patch = (id: string, change: LayerPatch) => {
      const next = patchLayer(view.current.stored, view.current.layers, id, change);
      if (next) persist(next);
    };
    return {
      addLayer(name?: string) {
        if (latest.current.refused()) return;
        const plan = addLayerPlan(view.current.stored, view.current.layers, name);
        if (plan) step(plan.stored, null);
      },
      renameLayer(id: string, name: string) {
        const plan = renameLayerPlan(view.current.stored, view.current.layers, id, name);
        if (!plan || latest.current.refused()) return;
        const ids = markupsOf(plan.from);
        if (ids) step(plan.stored, { ids, to: plan.to });
      },
      removeLayer(id: string) {
        const plan = removeLayerPlan(view.current.stored, view.current.layers, id);
        if (!plan || latest.current.refused()) return;
        const ids = markupsOf(plan.name);
        if (!ids) return;
        step(plan.stored, { ids, to: BASE_LAYER });
        if (view.current.active?.id === id) setActiveId(null);
      },
      setVisible: (id: string, visible: boolean) => patch(id, { visible }),
      setLocked: (id: string, locked: boolean) => patch(id, { locked }),
      setColor: (id: string, color: string) => patch(id, { color }),
      reorder(id: string, index: number) {
        const next = reorderLayers(view.current.layers, id, index);
        if (next) persist(next);
      },
      setActive(id: string) {
        const layer = view.current.layers.find((l) => l.id === id);
        if (layer && !layer.locked) setActiveId(id);
      },
    };
  }, [step, markupsOf, persist]);

  return {
    layers,
    activeLayer: active,
    hiddenLayerNames: sets.hidden,
    lockedLayerNames: sets.locked,
    counts: sets.counts,
    colorOf: (name: string) => colours.get(name) ?? null,
    colours,
    ...actions,
  };
}

export type LayersState = ReturnType<typeof useLayers>;
