// The IFC model viewer: the model in 3D with orbit navigation, the sheet's 3D pins as markers that
// fly the camera to where each pin was placed from, and, when the sheet is writable, placing pins
// on model surfaces. A pin is shown as placed only once it is saved; pins are never saved before
// the sheet's existing pins have loaded, so a placement cannot overwrite pins it never saw.
import { ArrowLeft, MapPin, MapPinPlus, RotateCw } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { useT } from '../../core/i18n/i18n';
import { Button } from '../../core/ui/Button';
import { useOnline } from '../../core/shell/useOnline';
import type { Annotation } from '../../editor/annotations/annotation';
import type { EditorPersistence } from '../../sync/editorPersistence';
import { MarkupAutosave } from '../../sync/markupAutosave';
import { IfcScene } from './ifcScene';
import { isPin3d, markerPoint, newPin3d, storedViewpoint, viewpointOf, viewpointTarget, type Pin3d } from './pin3d';
import './ifcViewer.css';

export interface IfcViewerProps {
  sheetName: string;
  modelId: string;
  userId: string;
  /** The model's bytes, or null when the sheet has no stored file. */
  fetchModel(): Promise<Uint8Array | null>;
  /** The sheet's annotations; the 3D pins among them are shown. */
  loadAnnotations(): Promise<readonly Annotation[]>;
  /** Saves the sheet's own annotations (server diff); given only when the sheet is writable. */
  persistence: EditorPersistence | null;
  onBack?(): void;
  backLabel?: string;
}

type Phase = { kind: 'loading' } | { kind: 'ready' } | { kind: 'failed'; message: string | null; noModel: boolean };
type PinLoad = { kind: 'loading' } | { kind: 'loaded' } | { kind: 'failed'; error: string };

/** A click that moved less than this is a click, not the end of an orbit drag. */
const CLICK_SLOP_PX = 4;

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function IfcViewer({ sheetName, modelId, userId, fetchModel, loadAnnotations, persistence, onBack, backLabel }: IfcViewerProps) {
  const t = useT();
  const online = useOnline();
  const host = useRef<HTMLDivElement>(null);
  const scene = useRef<IfcScene | null>(null);
  const [phase, setPhase] = useState<Phase>({ kind: 'loading' });
  const [pins, setPins] = useState<readonly Pin3d[]>([]);
  const [unsaved, setUnsaved] = useState<ReadonlySet<string>>(new Set());
  const [pinLoad, setPinLoad] = useState<PinLoad>({ kind: 'loading' });
  const [placing, setPlacing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [reload, setReload] = useState(0);
  const pinsRef = useRef<readonly Pin3d[]>([]);
  // One placement at a time: each save sends the whole own list, so they must not overlap.
  const savingRef = useRef(false);
  // The editor's own save rules: the own markups only, deleting only rows this view has seen.
  const autosave = useMemo(() => (persistence ? new MarkupAutosave({ persistence, userId, onStatus: () => undefined }) : null), [persistence, userId]);

  const showPins = useCallback((next: readonly Pin3d[]) => {
    pinsRef.current = next;
    setPins(next);
  }, []);

  // The engine lives as long as the view: created on opening, disposed on leaving.
  useEffect(() => {
    const element = host.current;
    if (!element) return;
    let wanted = true;
    let engine: IfcScene;
    try {
      engine = new IfcScene(element, getComputedStyle(element).getPropertyValue('--model-bg').trim());
    } catch (error) {
      diagnostics().warn('ifc', 'The 3D engine could not start', { err: errorText(error) });
      setPhase({ kind: 'failed', message: null, noModel: false });
      return;
    }
    scene.current = engine;
    (async () => {
      let bytes: Uint8Array | null;
      try {
        bytes = await fetchModel();
      } catch (error) {
        if (wanted) setPhase({ kind: 'failed', message: errorText(error), noModel: false });
        return;
      }
      if (!wanted) return;
      if (!bytes) return setPhase({ kind: 'failed', message: null, noModel: true });
      try {
        const elements = await engine.load(bytes.slice().buffer, modelId);
        if (!wanted) return;
        element.dataset.elements = String(elements);
        setPhase({ kind: 'ready' });
      } catch (error) {
        if (!wanted) return;
        diagnostics().warn('ifc', 'The IFC model could not be opened', { err: errorText(error) });
        setPhase({ kind: 'failed', message: null, noModel: false });
      }
    })();
    return () => {
      wanted = false;
      scene.current = null;
      engine.dispose();
    };
  }, [fetchModel, modelId]);

  useEffect(() => {
    let wanted = true;
    setPinLoad({ kind: 'loading' });
    loadAnnotations().then(
      (records) => {
        if (!wanted) return;
        autosave?.seed(records, null);
        showPins(records.filter(isPin3d));
        setPinLoad({ kind: 'loaded' });
      },
      (error: unknown) => {
        if (!wanted) return;
        diagnostics().warn('ifc', 'The sheet pins could not be loaded', { err: errorText(error) });
        setPinLoad({ kind: 'failed', error: errorText(error) });
      },
    );
    return () => {
      wanted = false;
    };
  }, [loadAnnotations, autosave, showPins, reload]);

  const ready = phase.kind === 'ready';
  const writable = autosave !== null && online && !(phase.kind === 'failed' && phase.noModel);
  const canPlace = writable && ready && pinLoad.kind === 'loaded';
  useEffect(() => {
    if (!canPlace) setPlacing(false);
  }, [canPlace]);

  /** Saves the pin with the view's other own pins; on failure takes it back and says why. */
  const save = useCallback(
    async (pin: Pin3d) => {
      if (!autosave) return;
      const next = [...pinsRef.current, pin];
      showPins(next);
      setUnsaved((s) => new Set(s).add(pin.id));
      setSaveError(null);
      try {
        autosave.update({ annotations: next, fileId: null, loaded: pinLoad.kind === 'loaded', readOnly: false, online: true });
        // Null: the view may not save (its pins never loaded), so nothing was written.
        if ((await autosave.saveNow()) === null) throw new Error(t('ifc.pinsNotLoaded'));
        setUnsaved((s) => {
          const rest = new Set(s);
          rest.delete(pin.id);
          return rest;
        });
      } catch (error) {
        // It must never look placed when it is not stored.
        showPins(pinsRef.current.filter((p) => p.id !== pin.id));
        setSaveError(t('ifc.pinSaveFailed', { error: errorText(error) }));
      }
    },
    [autosave, showPins, t, pinLoad.kind],
  );

  const place = useCallback(
    async (clientX: number, clientY: number) => {
      const engine = scene.current;
      if (!engine || !autosave || savingRef.current) return;
      const hit = engine.pick(clientX, clientY);
      if (!hit) return;
      const viewpoint = viewpointOf(engine.camera3d());
      savingRef.current = true;
      setSaving(true);
      try {
        const ifcGuid = hit.localId !== undefined ? await engine.globalId(hit.localId).catch(() => null) : null;
        if (scene.current === engine) await save(newPin3d(hit, ifcGuid, viewpoint, t('ifc.pinLabel')));
      } finally {
        savingRef.current = false;
        setSaving(false);
      }
    },
    [autosave, save, t],
  );

  // Orbit drags end in a click too; only a click that stayed put places a pin.
  const pressedAt = useRef<{ x: number; y: number } | null>(null);
  const onPointerDown = (event: React.PointerEvent) => {
    pressedAt.current = { x: event.clientX, y: event.clientY };
  };
  const onClick = (event: React.MouseEvent) => {
    const from = pressedAt.current;
    if (!placing || !from || Math.hypot(event.clientX - from.x, event.clientY - from.y) > CLICK_SLOP_PX) return;
    void place(event.clientX, event.clientY);
  };

  const flyTo = (pin: Pin3d) => {
    const viewpoint = storedViewpoint(pin);
    if (!viewpoint || !scene.current) return;
    const { position, target } = viewpointTarget(viewpoint);
    scene.current.flyTo(position, target);
  };

  const markerRef = (pin: Pin3d) => (element: HTMLButtonElement | null) => {
    scene.current?.setMarker(pin.id, element, markerPoint(pin) ?? undefined);
  };

  const back = backLabel ?? t('ifc.back');
  return (
    <div className="vd-ifc-viewer" data-state={phase.kind} data-pins={pinLoad.kind}>
      <header className="vd-ifc-header">
        {onBack && (
          <Button variant="quiet" icon={ArrowLeft} onClick={onBack}>
            {back}
          </Button>
        )}
        <span className="vd-sheet-editor-title">{sheetName}</span>
        <span className="vd-role-badge" data-testid="ifc-mode">
          {writable ? t('ifc.mode') : t('ifc.modeReadOnly')}
        </span>
        {writable && ready && (
          <Button
            variant={placing ? 'primary' : 'secondary'}
            icon={MapPinPlus}
            aria-pressed={placing}
            disabled={!canPlace}
            title={pinLoad.kind === 'loaded' ? undefined : t('ifc.pinsNotLoaded')}
            onClick={() => setPlacing((on) => !on)}
          >
            {placing ? t('ifc.placing') : pins.length > 0 ? t('ifc.addPinCount', { n: pins.length }) : t('ifc.addPin')}
          </Button>
        )}
        {saving && <span className="vd-muted">{t('ifc.pinSaving')}</span>}
        {pinLoad.kind === 'loading' && ready && <span className="vd-muted">{t('ifc.pinsLoading')}</span>}
        {pinLoad.kind === 'failed' && (
          <span className="vd-ifc-alert" role="alert">
            {t('ifc.pinsLoadFailed', { error: pinLoad.error })}
            <Button variant="quiet" icon={RotateCw} onClick={() => setReload((n) => n + 1)}>
              {t('ifc.retryPins')}
            </Button>
          </span>
        )}
        {saveError && (
          <span className="vd-ifc-alert" role="alert">
            {saveError}
          </span>
        )}
      </header>
      <div
        ref={host}
        className="vd-ifc-stage"
        data-testid="model-view"
        data-placing={placing || undefined}
        aria-label={t('ifc.model')}
        onPointerDown={onPointerDown}
        onClick={onClick}
      >
        {phase.kind === 'loading' && <div className="vd-ifc-cover">{t('ifc.loading')}</div>}
        {phase.kind === 'failed' && (
          <div className="vd-ifc-cover" role="alert">
            <p>{phase.noModel ? t('ifc.noModel') : (phase.message ?? t('ifc.openFailed'))}</p>
            {onBack && <Button onClick={onBack}>{t('ifc.backToProject')}</Button>}
          </div>
        )}
        {ready && (
          <div className="vd-ifc-markers">
            {pins.map((pin) => {
              const label = typeof pin.label === 'string' && pin.label ? pin.label : t('ifc.pinLabel');
              const pending = unsaved.has(pin.id);
              return (
                markerPoint(pin) && (
                  <button
                    key={pin.id}
                    ref={markerRef(pin)}
                    type="button"
                    className="vd-ifc-marker"
                    data-testid="pin-marker"
                    data-saved={!pending}
                    title={pending ? `${label} · ${t('ifc.pinUnsaved')}` : label}
                    aria-label={label}
                    onClick={(event) => {
                      event.stopPropagation();
                      flyTo(pin);
                    }}
                  >
                    <MapPin size={20} aria-hidden="true" />
                  </button>
                )
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}
