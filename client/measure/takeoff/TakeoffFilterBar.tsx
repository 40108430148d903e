// The filter bar of the take-off table: kind and source chips, selects, search and reset.
import type { TakeoffRow } from '../../core/engine/measure';
import { KIND_CHIPS, NO_FILTERS, SOURCE_CHIPS, authorsOf, filtersActive, layersOf, type TableFilters } from './tableFilters';
import { koreanText as k } from '../../core/i18n/i18n';

interface Props {
  filters: TableFilters;
  scopeRows: readonly TakeoffRow[];
  statusLabels: readonly { value: string; label: string }[];
  reviewLabels: readonly { value: string; label: string }[];
  /** Markups stored on the server: visibility and author filters are offered. */
  serverStored: boolean;
  authorName(id: string): string;
  onChange(next: TableFilters): void;
}

function toggled<T>(set: ReadonlySet<T>, value: T): Set<T> {
  const next = new Set(set);
  if (next.has(value)) next.delete(value);
  else next.add(value);
  return next;
}

function FilterSelect({
  name,
  value,
  options,
  onChange,
}: {
  name: string;
  value: string | null;
  options: readonly { value: string; label: string }[];
  onChange(value: string | null): void;
}) {
  return (
    <select aria-label={name} value={value ?? ''} onChange={(e) => onChange(e.target.value === '' ? null : e.target.value)}>
      <option value="">{k('filter.all', { name })}</option>
      {options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}

export function TakeoffFilterBar({ filters, scopeRows, statusLabels, reviewLabels, serverStored, authorName, onChange }: Props) {
  const set = (patch: Partial<TableFilters>) => onChange({ ...filters, ...patch });
  return (
    <div className="vd-takeoff-filters">
      {KIND_CHIPS.map(({ kind, label }) => (
        <button
          key={kind}
          type="button"
          className="vd-chip"
          aria-pressed={filters.kinds.has(kind)}
          onClick={() => set({ kinds: toggled(filters.kinds, kind) })}
        >
          {k(label)}
        </button>
      ))}
      {SOURCE_CHIPS.map(({ source, label }) => (
        <button
          key={source}
          type="button"
          className="vd-chip"
          aria-pressed={filters.sources.has(source)}
          onClick={() => set({ sources: toggled(filters.sources, source) })}
        >
          {k(label)}
        </button>
      ))}
      <FilterSelect name={k('filter.status')} value={filters.status} options={statusLabels} onChange={(status) => set({ status })} />
      <FilterSelect
        name={k('filter.review')}
        value={filters.review}
        options={reviewLabels.map((r) => (r.value === 'none' ? { value: 'none', label: k('filter.reviewNone') } : r))}
        onChange={(review) => set({ review })}
      />
      <select aria-label={k('filter.layer')} value={filters.layer ?? ''} onChange={(e) => set({ layer: e.target.value || null })}>
        <option value="">{k('filter.allLayers')}</option>
        {layersOf(scopeRows).map((layer) => (
          <option key={layer} value={layer}>
            {layer}
          </option>
        ))}
      </select>
      {serverStored && (
        <>
          <FilterSelect
            name={k('filter.visibility')}
            value={filters.visibility}
            options={[
              { value: 'mine', label: k('filter.mine') },
              { value: 'published', label: k('filter.published') },
            ]}
            onChange={(visibility) => set({ visibility: visibility as TableFilters['visibility'] })}
          />
          <FilterSelect
            name={k('filter.author')}
            value={filters.author}
            options={authorsOf(scopeRows).map((id) => ({ value: id, label: authorName(id) }))}
            onChange={(author) => set({ author })}
          />
        </>
      )}
      <input
        type="search"
        aria-label={k('filter.search')}
        placeholder={k('filter.searchPlaceholder')}
        value={filters.search}
        onChange={(e) => set({ search: e.target.value })}
      />
      {filtersActive(filters) && (
        <button type="button" className="vd-button" onClick={() => onChange(NO_FILTERS)}>
          {k('filter.reset')}
        </button>
      )}
    </div>
  );
}
