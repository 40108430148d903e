// A labelled multi-line text of a form.
import { useId } from 'react';

export function TextArea(props: { label: string; value: string; onChange(v: string): void; disabled: boolean; placeholder?: string }) {
  const id = useId();
  return (
    <div className="vd-field vd-form-text">
      <label htmlFor={id}>{props.label}</label>
      <textarea
        id={id}
        rows={3}
        value={props.value}
        disabled={props.disabled}
        placeholder={props.placeholder}
        onChange={(e) => props.onChange(e.target.value)}
      />
    </div>
  );
}
