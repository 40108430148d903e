// The edit form of a workflow record's descriptive fields: one labelled input per field (text,
// several lines, date or a choice), "저장" and "취소". The values stay as typed until saved.
import { useState } from 'react';
import { Button } from '../core/ui/Button';

export interface FieldSpec {
  key: string;
  label: string;
  kind: 'text' | 'lines' | 'date' | 'choice';
  options?: readonly { value: string; label: string }[];
}

export interface RecordFieldsFormProps {
  fields: readonly FieldSpec[];
  initial: Readonly<Record<string, string>>;
  busy: boolean;
  saveLabel: string;
  cancelLabel: string;
  onSave(values: Record<string, string>): void;
  onCancel(): void;
}

export function RecordFieldsForm({ fields, initial, busy, saveLabel, cancelLabel, onSave, onCancel }: RecordFieldsFormProps) {
  const [values, setValues] = useState<Record<string, string>>({ ...initial });
  const set = (key: string, value: string) => setValues((v) => ({ ...v, [key]: value }));
  return (
    <form
      className="vd-rfi-form"
      onSubmit={(event) => {
        event.preventDefault();
        onSave(values);
      }}
    >
      {fields.map((field) => (
        <label key={field.key}>
          {field.label}
          {field.kind === 'lines' ? (
            <textarea rows={4} value={values[field.key] ?? ''} onChange={(e) => set(field.key, e.target.value)} />
          ) : field.kind === 'choice' ? (
            <select value={values[field.key] ?? ''} onChange={(e) => set(field.key, e.target.value)}>
              {(field.options ?? []).map((o) => (
                <option key={o.value} value={o.value}>
                  {o.label}
                </option>
              ))}
            </select>
          ) : (
            <input
              type={field.kind === 'date' ? 'date' : 'text'}
              maxLength={field.kind === 'text' ? 200 : undefined}
              value={values[field.key] ?? ''}
              onChange={(e) => set(field.key, e.target.value)}
            />
          )}
        </label>
      ))}
      <div className="vd-modal-actions">
        <Button onClick={onCancel}>{cancelLabel}</Button>
        <Button type="submit" variant="primary" disabled={busy}>
          {saveLabel}
        </Button>
      </div>
    </form>
  );
}
