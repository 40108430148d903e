// "선택된 마크업 속성": stroke, width and opacity of the selection, its fill for area kinds and
// its font for text kinds. Values come from the first selected markup.
import type { Annotation, AnnotationStyle } from '../annotations/annotation';
import { colourAlpha, DEFAULT_STROKE, isPlacedSymbol, parseRgb } from '../kernels/markupColours';
import { useT } from '../../core/i18n/i18n';

interface Props {
  selected: readonly Annotation[];
  /** Shows the values without offering to change them. */
  readOnly?: boolean;
  onStyle(style: AnnotationStyle): void;
}

const AREA_KINDS = new Set(['rect', 'oval', 'cloud', 'highlight']);
const TEXT_KINDS = new Set(['text', 'callout']);

export function toHex(colour: string | undefined, fallback: string): string {
  const rgb = colour ? parseRgb(colour) : null;
  if (!rgb) return fallback;
  return `#${rgb.map((c) => Math.round(c).toString(16).padStart(2, '0')).join('')}`;
}

export function PropertiesPanel({ selected, readOnly = false, onStyle }: Props) {
  const t = useT();
  const first = selected[0];
  if (!first) return null;
  const style = first.style;
  const stroke = toHex(style.strokeColor, DEFAULT_STROKE);
  const width = style.strokeWidth ?? 1.5;
  const opacity = style.opacity ?? 1;
  const areas = selected.every((a) => AREA_KINDS.has(a.type) && !isPlacedSymbol(a));
  const texts = selected.every((a) => TEXT_KINDS.has(a.type));
  const fill = toHex(style.fillColor, stroke);
  const fillOpacity = style.fillOpacity ?? (style.fillColor ? colourAlpha(style.fillColor) : 0.2);
  const percent = (v: number) => `${Math.round(v * 100)}%`;

  return (
    <aside className="vd-properties" aria-label={t('editor.properties')}>
      <h3>{t('editor.properties')}</h3>
      <fieldset className="vd-properties-fields" disabled={readOnly}>
        <label>
          {t('editor.strokeColour')}
          <input type="color" value={stroke} onChange={(e) => onStyle({ strokeColor: e.target.value })} />
        </label>
        <label>
          {t('editor.strokeWidth', { width: width.toFixed(1) })}
          <input type="range" min={0.5} max={8} step={0.5} value={width} onChange={(e) => onStyle({ strokeWidth: Number(e.target.value) })} />
        </label>
        <label>
          {t('editor.opacity', { percent: percent(opacity) })}
          <input type="range" min={0} max={1} step={0.05} value={opacity} onChange={(e) => onStyle({ opacity: Number(e.target.value) })} />
        </label>
        {areas && (
          <>
            <label>
              {t('editor.fillColour')}
              <input type="color" value={fill} onChange={(e) => onStyle({ fillColor: e.target.value, fillOpacity })} />
            </label>
            <label>
              {t('editor.fillOpacity', { percent: percent(fillOpacity) })}
              <input
                type="range"
                min={0}
                max={1}
                step={0.05}
                value={fillOpacity}
                onChange={(e) => onStyle({ fillColor: fill, fillOpacity: Number(e.target.value) })}
              />
            </label>
          </>
        )}
        {texts && (
          <>
            <label>
              {t('editor.font')}
              <select value={style.fontFamily ?? ''} onChange={(e) => onStyle({ fontFamily: e.target.value as AnnotationStyle['fontFamily'] })}>
                <option value="">{t('editor.fontDefault')}</option>
                <option value="nanum">{t('editor.fontNanum')}</option>
                <option value="mono">{t('editor.fontMono')}</option>
              </select>
            </label>
            <label>
              {t('editor.fontSize')}
              <input
                type="number"
                min={8}
                max={72}
                step={1}
                value={style.fontSize ?? 14}
                onChange={(e) => {
                  const size = Math.round(Number(e.target.value));
                  if (Number.isFinite(size)) onStyle({ fontSize: Math.min(72, Math.max(8, size)) });
                }}
              />
            </label>
          </>
        )}
      </fieldset>
    </aside>
  );
}
