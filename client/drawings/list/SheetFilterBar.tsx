// Chips, search box and favourites toggle above the sheet list.
import { useT } from '../../core/i18n/i18n';
import { setLabel } from '../../core/projects/projectSummary';
import type { ChipField, SheetFilter } from './sheetFilter';
import type { ProjectTag, VersionSet } from './sheetTags';

export interface SheetFilterBarProps {
  filter: SheetFilter;
  sets: readonly string[];
  versionSets: readonly VersionSet[];
  tags: readonly ProjectTag[];
  chips: Readonly<Record<ChipField, readonly string[]>>;
  onChange(filter: SheetFilter): void;
}

interface Choice {
  value: string;
  label: string;
}

function ChipGroup({ label, choices, value, onPick }: { label: string; choices: readonly Choice[]; value: string | null; onPick(v: string | null): void }) {
  if (choices.length === 0) return null;
  return (
    <div className="vd-chip-group" role="group" aria-label={label}>
      <span className="vd-muted">{label}</span>
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          className="vd-chip"
          aria-pressed={value === choice.value}
          // A second press on the active chip clears the group.
          onClick={() => onPick(value === choice.value ? null : choice.value)}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}

const asChoices = (values: readonly string[]): Choice[] => values.map((value) => ({ value, label: value }));

export function SheetFilterBar({ filter, sets, versionSets, tags, chips, onChange }: SheetFilterBarProps) {
  const t = useT();
  const pick = (patch: Partial<SheetFilter>) => onChange({ ...filter, ...patch });
  return (
    <div className="vd-sheet-filters" role="search" aria-label={t('sheetlist.filters')}>
      <div className="vd-chip-group" role="group" aria-label={t('projectTab.sheets')}>
        <button type="button" className="vd-chip" aria-pressed={filter.set === null} onClick={() => pick({ set: null })}>
          {t('sheetlist.allSets')}
        </button>
        {sets.map((set) => (
          <button key={set} type="button" className="vd-chip" aria-pressed={filter.set === set} onClick={() => pick({ set })}>
            {setLabel(set, t)}
          </button>
        ))}
      </div>
      <ChipGroup
        label={t('sheetlist.versionSets')}
        choices={versionSets.map((vs) => ({ value: vs.id, label: vs.issueDate ? `${vs.name} · ${vs.issueDate}` : vs.name }))}
        value={filter.versionSetId}
        onPick={(versionSetId) => pick({ versionSetId })}
      />
      <ChipGroup
        label={t('sheetlist.tags')}
        choices={tags.map((tag) => ({ value: tag.id, label: tag.name }))}
        value={filter.tagId}
        onPick={(tagId) => pick({ tagId })}
      />
      <ChipGroup
        label={t('sheetlist.discipline')}
        choices={asChoices(chips.discipline)}
        value={filter.discipline}
        onPick={(discipline) => pick({ discipline })}
      />
      <ChipGroup label={t('sheetlist.floor')} choices={asChoices(chips.floor)} value={filter.floor} onPick={(floor) => pick({ floor })} />
      <ChipGroup label={t('sheetlist.zone')} choices={asChoices(chips.zone)} value={filter.zone} onPick={(zone) => pick({ zone })} />
      <div className="vd-sheet-search">
        <input
          type="search"
          aria-label={t('sheetlist.search')}
          placeholder={t('sheetlist.searchHint')}
          value={filter.search}
          onChange={(e) => pick({ search: e.target.value })}
        />
        <label>
          <input type="checkbox" checked={filter.favouritesOnly} onChange={(e) => pick({ favouritesOnly: e.target.checked })} /> {t('sheetlist.favouritesOnly')}
        </label>
      </div>
    </div>
  );
}
