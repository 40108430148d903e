// A labelled text input with an optional hint read with it.
import { useId } from 'react';

export function Field(props: {
  label: string;
  value: string;
  onChange(v: string): void;
  type?: string;
  hint?: string | undefined;
  autoComplete?: string;
  maxLength?: number;
  readOnly?: boolean;
}) {
  const id = useId();
  return (
    <div className="vd-field">
      <label htmlFor={id}>{props.label}</label>
      <input
        id={id}
        type={props.type ?? 'text'}
        value={props.value}
        autoComplete={props.autoComplete}
        maxLength={props.maxLength}
        readOnly={props.readOnly}
        aria-describedby={props.hint ? `${id}-hint` : undefined}
        onChange={(e) => props.onChange(e.target.value)}
      />
      {props.hint && (
        <small id={`${id}-hint`} className="vd-field-hint">
          {props.hint}
        </small>
      )}
    </div>
  );
}
