// The user's own message edited in place: its text with the mentions it holds, saved or cancelled.
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { MentionInput } from '../notify/MentionInput';
import { decodeMentions, type MentionCandidate, type MentionPick } from '../notify/mentions';

export interface MessageEditorProps {
  body: string;
  userId: string;
  candidates: readonly MentionCandidate[];
  /** Resolves true once saved; false leaves the editor open (the panel shows why). */
  onSave(text: string, picks: readonly MentionPick[]): Promise<boolean>;
  onCancel(): void;
}

export function MessageEditor({ body, userId, candidates, onSave, onCancel }: MessageEditorProps) {
  const t = useT();
  const [initial] = useState(() => decodeMentions(body));
  const [text, setText] = useState(initial.text);
  const [picks, setPicks] = useState<MentionPick[]>(initial.picks);
  const [busy, setBusy] = useState(false);
  const save = async () => {
    if (busy || !text.trim()) return;
    setBusy(true);
    const saved = await onSave(text, picks);
    if (!saved) setBusy(false);
  };
  return (
    <div
      className="vd-chat-edit"
      onKeyDown={(e) => {
        if (e.key !== 'Escape' || e.defaultPrevented) return;
        e.stopPropagation();
        onCancel();
      }}
    >
      <MentionInput
        value={text}
        onChange={setText}
        picks={picks}
        onPicksChange={setPicks}
        candidates={candidates}
        currentUserId={userId}
        ariaLabel={t('chat.editLabel')}
        disabled={busy}
        onSubmit={() => void save()}
        submitOnEnter
      />
      <div className="vd-chat-edit-actions">
        <Button variant="primary" disabled={busy || !text.trim()} onClick={() => void save()}>
          {t('chat.editSave')}
        </Button>
        <Button variant="quiet" disabled={busy} onClick={onCancel}>
          {t('chat.editCancel')}
        </Button>
      </div>
    </div>
  );
}
