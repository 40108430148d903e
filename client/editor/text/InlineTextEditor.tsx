// The borderless multi-line field of the text and callout tools. It commits exactly once: Enter or
// losing focus commits, Shift+Enter breaks the line, Escape cancels; blank text counts as cancel.
import { useLayoutEffect, useRef } from 'react';

export interface InlineTextRequest {
  client: { x: number; y: number };
  fontSize: number;
  initial?: string;
  onCommit(text: string, contentWidth: number): void;
  onCancel(): void;
}

export function InlineTextEditor({ request }: { request: InlineTextRequest }) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const done = useRef(false);

  const fit = () => {
    const field = ref.current;
    if (!field) return;
    field.style.height = 'auto';
    field.style.height = `${field.scrollHeight}px`;
    field.style.width = 'auto';
    field.style.width = `${Math.max(40, field.scrollWidth + 4)}px`;
  };

  useLayoutEffect(() => {
    const field = ref.current;
    if (!field) return;
    field.value = request.initial ?? '';
    fit();
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  }, [request]);

  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    const field = ref.current;
    const text = field?.value ?? '';
    if (commit && text.trim() !== '') request.onCommit(text, contentWidth(field));
    else request.onCancel();
  };

  return (
    <textarea
      ref={ref}
      className="vd-inline-text"
      data-testid="inline-text-editor"
      rows={1}
      wrap="off"
      style={{ left: request.client.x, top: request.client.y, fontSize: request.fontSize, lineHeight: 1.15 }}
      onInput={fit}
      onBlur={() => finish(true)}
      onKeyDown={(e) => {
        if (e.key === 'Enter' && !e.shiftKey) {
          e.preventDefault();
          finish(true);
        } else if (e.key === 'Escape') {
          e.preventDefault();
          e.stopPropagation();
          finish(false);
        }
      }}
    />
  );
}

/** The widest line of the field's text, in logical pixels. */
function contentWidth(field: HTMLTextAreaElement | null): number {
  if (!field) return 0;
  const ctx = document.createElement('canvas').getContext('2d');
  if (!ctx) return field.scrollWidth;
  const style = getComputedStyle(field);
  ctx.font = `${style.fontSize} ${style.fontFamily}`;
  return Math.max(0, ...field.value.split('\n').map((line) => ctx.measureText(line).width));
}
