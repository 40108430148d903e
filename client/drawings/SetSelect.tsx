// A labelled choice of the set a sheet goes into; a project without sets offers the unsorted one.
import type { ReactNode } from 'react';
import { useT } from '../core/i18n/i18n';
import { setLabel, UNSORTED_SET_NAME } from '../core/projects/projectSummary';

export interface SetSelectProps {
  label: ReactNode;
  sets: readonly string[];
  value: string;
  onChange(set: string): void;
}

/** The set names to choose from: the project's, else only the unsorted set. */
function setChoices(sets: readonly string[]): readonly string[] {
  return sets.length > 0 ? sets : [UNSORTED_SET_NAME];
}

export function SetSelect({ label, sets, value, onChange }: SetSelectProps) {
  const t = useT();
  return (
    <label>
      {label}
      <select value={value} onChange={(e) => onChange(e.target.value)}>
        {setChoices(sets).map((s) => (
          <option key={s} value={s}>
            {setLabel(s, t)}
          </option>
        ))}
      </select>
    </label>
  );
}
