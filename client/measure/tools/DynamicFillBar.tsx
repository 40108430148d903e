// The automatic fill's bar: what it does and the edge sensitivity slider.
import { FILL_THRESHOLD_MAX, FILL_THRESHOLD_MIN } from './dynamicFillTool';
import { useT } from '../../core/i18n/i18n';

interface Props {
  threshold: number;
  onThreshold(value: number): void;
}

export function DynamicFillBar({ threshold, onThreshold }: Props) {
  const t = useT();
  return (
    <div className="vd-measure-bar" role="toolbar" aria-label={t('measure.dynamicFill')}>
      <strong>{t('measure.dynamicFill')}</strong>
      <span>{t('measure.dynamicFillHint')}</span>
      <label>
        {t('measure.fillSensitivity')}
        <input
          type="range"
          min={FILL_THRESHOLD_MIN}
          max={FILL_THRESHOLD_MAX}
          step={1}
          value={threshold}
          onChange={(e) => onThreshold(Number(e.target.value))}
        />
        {threshold}
      </label>
    </div>
  );
}
