// A multi-line field that offers members and groups after "@": arrows move, Enter or Tab picks,
// Escape closes; Ctrl/Cmd+Enter (or Enter alone with submitOnEnter) submits.
import { useRef, useState, type KeyboardEvent } from 'react';
import { useT } from '../core/i18n/i18n';
import { addPick, applyPick, matchCandidates, mentionQueryAt, type MentionCandidate, type MentionPick } from './mentions';

/** How long the list stays after the field loses focus, so a click on an option still lands. */
const BLUR_CLOSE_MS = 120;

export interface MentionInputProps {
  value: string;
  onChange(value: string): void;
  picks: readonly MentionPick[];
  onPicksChange(picks: MentionPick[]): void;
  candidates: readonly MentionCandidate[];
  currentUserId: string | null;
  placeholder?: string;
  disabled?: boolean;
  onSubmit?(): void;
  submitOnEnter?: boolean;
  placement?: 'below' | 'above';
  ariaLabel?: string;
}

export function MentionInput(props: MentionInputProps) {
  const t = useT();
  const field = useRef<HTMLTextAreaElement>(null);
  const [query, setQuery] = useState<{ query: string; start: number } | null>(null);
  const [highlight, setHighlight] = useState(0);
  const matches = query ? matchCandidates(props.candidates, query.query, props.currentUserId) : [];
  const listShown = matches.length > 0;

  const refresh = (text: string, caret: number) => {
    setQuery(mentionQueryAt(text, caret));
    setHighlight(0);
  };

  const pick = (candidate: MentionCandidate) => {
    const el = field.current;
    if (!query || !el) return;
    const caret = el.selectionStart ?? props.value.length;
    const next = applyPick(props.value, query.start, caret, candidate);
    props.onChange(next.text);
    props.onPicksChange(addPick(props.picks, candidate));
    setQuery(null);
    requestAnimationFrame(() => {
      el.focus();
      el.setSelectionRange(next.caret, next.caret);
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (listShown) {
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        const step = event.key === 'ArrowDown' ? 1 : -1;
        setHighlight((h) => (h + step + matches.length) % matches.length);
        return;
      }
      if (event.key === 'Enter' || event.key === 'Tab') {
        event.preventDefault();
        const chosen = matches[Math.min(highlight, matches.length - 1)];
        if (chosen) pick(chosen);
        return;
      }
      if (event.key === 'Escape') {
        event.preventDefault();
        setQuery(null);
        return;
      }
    }
    if (event.key !== 'Enter' || !props.onSubmit) return;
    if (event.ctrlKey || event.metaKey || (props.submitOnEnter && !event.shiftKey)) {
      event.preventDefault();
      props.onSubmit();
    }
  };

  return (
    <div className="vd-mention-field">
      <textarea
        ref={field}
        value={props.value}
        placeholder={props.placeholder}
        aria-label={props.ariaLabel ?? props.placeholder}
        disabled={props.disabled}
        onChange={(event) => {
          props.onChange(event.target.value);
          refresh(event.target.value, event.target.selectionStart ?? event.target.value.length);
        }}
        onClick={(event) => refresh(event.currentTarget.value, event.currentTarget.selectionStart ?? 0)}
        onKeyDown={onKeyDown}
        onBlur={() => setTimeout(() => setQuery(null), BLUR_CLOSE_MS)}
      />
      {listShown && (
        <ul className="vd-mention-list" role="listbox" aria-label={t('mention.autocomplete')} data-placement={props.placement ?? 'below'}>
          {matches.map((candidate, index) => (
            <li
              key={candidate.id}
              role="option"
              aria-selected={index === highlight}
              className="vd-mention-option"
              onMouseDown={(event) => {
                event.preventDefault();
                pick(candidate);
              }}
            >
              {candidate.kind === 'group' && <span className="vd-mention-group-badge">{t('mention.groupBadge')}</span>}
              <span>{candidate.name}</span>
              <span className="vd-mention-hint">{candidate.hint}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
