// The count tool's category bar: one chip per category with its marker count; the active chip
// offers the palette; "+" adds a category.
import { useState } from 'react';
import type { Annotation } from '../../editor/annotations/annotation';
import { addCategory, setCategoryColour, type CountCategories } from './countCategories';
import { markersOf } from './measurementRecords';
import { MEASURE_PALETTE, paletteById } from './palette';
import { koreanText as k } from '../../core/i18n/i18n';

interface Props {
  categories: CountCategories;
  annotations: readonly Annotation[];
  onChange(next: CountCategories): void;
}

export function CountCategoriesBar({ categories, annotations, onChange }: Props) {
  const [adding, setAdding] = useState(false);
  const commit = (value: string) => {
    setAdding(false);
    onChange(addCategory(categories, value));
  };
  return (
    <div className="vd-measure-bar" role="toolbar" aria-label={k('count.bar')}>
      <strong>{k('count.title')}</strong>
      {categories.list.map((category) => {
        const active = category.name === categories.active;
        const colour = paletteById(category.colorId).stroke;
        return (
          <span key={category.name} className="vd-chip-group">
            <button type="button" className="vd-chip" aria-pressed={active} onClick={() => onChange({ ...categories, active: category.name })}>
              <span className="vd-dot" style={{ background: colour }} />
              {category.name} {markersOf(annotations, category.name)}
            </button>
            {active && (
              <select
                aria-label={k('count.colour', { name: category.name })}
                value={colour}
                onChange={(e) => onChange(setCategoryColour(categories, category.name, e.target.value))}
              >
                {MEASURE_PALETTE.map((entry) => (
                  <option key={entry.id} value={entry.stroke}>
                    {entry.name}
                  </option>
                ))}
              </select>
            )}
          </span>
        );
      })}
      {adding ? (
        <input
          autoFocus
          aria-label={k('count.newCategory')}
          placeholder={k('count.namePlaceholder')}
          onKeyDown={(e) => {
            if (e.key === 'Enter') commit(e.currentTarget.value);
            if (e.key === 'Escape') {
              e.stopPropagation();
              setAdding(false);
            }
          }}
          onBlur={(e) => adding && commit(e.currentTarget.value)}
        />
      ) : (
        <button type="button" className="vd-chip" aria-label={k('count.add')} onClick={() => setAdding(true)}>
          +
        </button>
      )}
    </div>
  );
}
