// An editable table of form rows (workforce, equipment, materials, checklist, findings): one input
// per cell, "add row" and a remove button per row; every control disabled when the form is locked.
import { Plus, Trash2 } from 'lucide-react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { IconButton } from '../core/ui/IconButton';
import { cellNumber } from './formModel';

export interface RowColumn<Row> {
  key: keyof Row & string;
  label: string;
  kind: 'text' | 'number' | { options: readonly { value: string; label: string }[] };
}

export function RowTable<Row extends object>(props: {
  heading: string;
  columns: readonly RowColumn<Row>[];
  rows: readonly Row[];
  onChange(rows: Row[]): void;
  blank(): Row;
  disabled: boolean;
  addLabel?: string;
}) {
  const t = useT();
  const { heading, columns, rows, onChange, blank, disabled } = props;
  const set = (index: number, key: keyof Row, value: unknown) => onChange(rows.map((row, i) => (i === index ? { ...row, [key]: value } : row)));
  return (
    <fieldset className="vd-form-table" disabled={disabled}>
      <legend>{heading}</legend>
      <table>
        <thead>
          <tr>
            {columns.map((c) => (
              <th key={c.key} scope="col">
                {c.label}
              </th>
            ))}
            {!disabled && <th aria-hidden="true" />}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => (
            <tr key={index}>
              {columns.map((c) => {
                const value = (row as Record<string, unknown>)[c.key];
                const label = `${heading} ${index + 1} ${c.label}`;
                if (typeof c.kind === 'object') {
                  return (
                    <td key={c.key}>
                      <select aria-label={label} value={String(value)} onChange={(e) => set(index, c.key, e.target.value)}>
                        {c.kind.options.map((o) => (
                          <option key={o.value} value={o.value}>
                            {o.label}
                          </option>
                        ))}
                      </select>
                    </td>
                  );
                }
                return (
                  <td key={c.key}>
                    <input
                      aria-label={label}
                      inputMode={c.kind === 'number' ? 'decimal' : undefined}
                      value={String(value ?? '')}
                      onChange={(e) => set(index, c.key, c.kind === 'number' ? cellNumber(e.target.value) : e.target.value)}
                    />
                  </td>
                );
              })}
              {!disabled && (
                <td>
                  <IconButton icon={Trash2} label={t('forms.removeRow')} onClick={() => onChange(rows.filter((_, i) => i !== index))} />
                </td>
              )}
            </tr>
          ))}
        </tbody>
      </table>
      {!disabled && (
        <Button variant="quiet" onClick={() => onChange([...rows, blank()])}>
          <Plus size={14} aria-hidden="true" /> {props.addLabel ?? t('forms.addRow')}
        </Button>
      )}
    </fieldset>
  );
}
