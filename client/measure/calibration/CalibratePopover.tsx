// The known-length popover of the calibrate tool, anchored at the reference line's second point.
import { useEffect, useRef, useState } from 'react';
import type { CalibrationPopoverState } from '../useMeasure';
import { useT } from '../../core/i18n/i18n';

interface Props {
  state: CalibrationPopoverState;
  onSubmit(value: number): void;
  onCancel(): void;
}

export function CalibratePopover({ state, onSubmit, onCancel }: Props) {
  const t = useT();
  const [text, setText] = useState(String(state.knownMm));
  const box = useRef<HTMLFormElement>(null);

  // A press outside dismisses it like Cancel.
  useEffect(() => {
    const onDown = (e: PointerEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) onCancel();
    };
    const timer = setTimeout(() => window.addEventListener('pointerdown', onDown), 0);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('pointerdown', onDown);
    };
  }, [onCancel]);

  const left = Math.max(8, Math.min(state.request.anchor.x + 12, window.innerWidth - 260));
  const top = Math.max(8, Math.min(state.request.anchor.y + 12, window.innerHeight - 140));
  return (
    <form
      ref={box}
      className="vd-measure-popover"
      style={{ left, top }}
      role="dialog"
      aria-label={t('measure.knownLength')}
      // The step (10 from a minimum of 0.01) would make the browser refuse round lengths; the value is checked on submit.
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        onSubmit(Number(text));
      }}
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.stopPropagation();
          onCancel();
        }
      }}
    >
      <p>{t('measure.calibrationPrompt')}</p>
      <label>
        {t('measure.knownLengthField')}
        <span className="vd-measure-field">
          <input type="number" min={0.01} step={10} autoFocus value={text} onChange={(e) => setText(e.target.value)} />
          mm
        </span>
      </label>
      <div className="vd-measure-popover-actions">
        <button type="button" className="vd-button" onClick={onCancel}>
          {t('common.cancel')}
        </button>
        <button type="submit" className="vd-button vd-primary">
          {t('measure.setScale')}
        </button>
      </div>
    </form>
  );
}
