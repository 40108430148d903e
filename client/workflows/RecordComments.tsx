// The comments of a workflow record with the composer (mention suggestions; the picked mentions
// are written into the body as tokens). Empty bodies are not sent.
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { MentionInput } from '../notify/MentionInput';
import { MentionText } from '../notify/MentionText';
import { encodeMentions, type MentionCandidate, type MentionPick } from '../notify/mentions';
import { memberName } from './memberName';
import type { RecordComment } from './recordThread';

export interface RecordCommentsProps {
  comments: readonly RecordComment[];
  members: readonly MemberSummary[];
  candidates: readonly MentionCandidate[];
  userId: string;
  /** Null for members who may not comment. */
  onSend: ((body: string) => Promise<boolean>) | null;
  busy: boolean;
}

export function RecordComments({ comments, members, candidates, userId, onSend, busy }: RecordCommentsProps) {
  const t = useT();
  const [text, setText] = useState('');
  const [picks, setPicks] = useState<MentionPick[]>([]);
  const send = () => {
    const body = encodeMentions(text, picks).trim();
    if (!body || busy || !onSend) return;
    void onSend(body).then((sent) => {
      if (!sent) return;
      setText('');
      setPicks([]);
    });
  };
  return (
    <>
      <ol className="vd-rfi-comments">
        {comments.map((c) => (
          <li key={c.id}>
            <strong>{memberName(members, c.author)}</strong> <time className="vd-muted">{c.created_at.slice(0, 16).replace('T', ' ')}</time>
            <p>
              <MentionText body={c.body} candidates={candidates} currentUserId={userId} />
            </p>
          </li>
        ))}
      </ol>
      {onSend && (
        <div className="vd-rfi-composer">
          <MentionInput
            value={text}
            onChange={setText}
            picks={picks}
            onPicksChange={setPicks}
            candidates={candidates}
            currentUserId={userId}
            ariaLabel={t('rfis.addComment')}
            disabled={busy}
            onSubmit={send}
          />
          <Button disabled={busy || !text.trim()} onClick={send}>
            {t('rfis.addComment')}
          </Button>
        </div>
      )}
    </>
  );
}
