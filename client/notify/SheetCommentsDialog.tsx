// The dialog "코멘트" of a sheet: its comments with mention chips, and a composer with mention
// suggestions for members who may comment.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { addSheetComment, loadSheetComments, type SheetComment } from './commentService';
import { loadMentionCandidates } from './mentionCandidates';
import { MentionInput } from './MentionInput';
import { MentionText } from './MentionText';
import type { MentionCandidate, MentionPick } from './mentions';
import { Dialog } from '../core/ui/Dialog';
import './notify.css';

export interface SheetCommentsDialogProps {
  client: SupabaseClient;
  projectId: string;
  sheetId: string;
  userId: string;
  canComment: boolean;
  onClose(): void;
}

export function SheetCommentsDialog({ client, projectId, sheetId, userId, canComment, onClose }: SheetCommentsDialogProps) {
  const t = useT();
  const [comments, setComments] = useState<SheetComment[] | null>(null);
  const [candidates, setCandidates] = useState<MentionCandidate[]>([]);
  const [text, setText] = useState('');
  const [picks, setPicks] = useState<MentionPick[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const loadFailed = t('comments.loadFailed');

  const reload = useCallback(() => {
    loadSheetComments(client, sheetId, loadFailed).then(setComments, (failure: Error) => setError(failure.message));
  }, [client, sheetId, loadFailed]);

  useEffect(() => {
    reload();
    loadMentionCandidates(client, projectId).then(setCandidates, () => setCandidates([]));
  }, [client, projectId, reload]);

  const send = async () => {
    if (busy || !text.trim()) return;
    setBusy(true);
    setError(null);
    try {
      await addSheetComment(client, { projectId, sheetId }, text, picks, t('comments.sendFailed'));
      setText('');
      setPicks([]);
      reload();
    } catch (failure) {
      setError((failure as Error).message);
    } finally {
      setBusy(false);
    }
  };

  const nameOf = (id: string | null) => candidates.find((c) => c.id === id)?.name ?? id?.slice(0, 8) ?? '';

  return (
    <Dialog title={t('comments.title')} onClose={onClose} className="vd-comments" closeOnOutsideClick={false}>
      {comments && comments.length === 0 && <p className="vd-muted">{t('comments.empty')}</p>}
      <ul className="vd-comment-list">
        {(comments ?? []).map((c) => (
          <li key={c.id} className="vd-comment">
            <span className="vd-comment-meta">
              {c.author === userId ? t('mention.me') : nameOf(c.author)} · {c.created_at.slice(0, 16).replace('T', ' ')}
            </span>
            <MentionText body={c.body} candidates={candidates} currentUserId={userId} />
          </li>
        ))}
      </ul>
      {error && (
        <p className="vd-share-error" role="alert">
          {error}
        </p>
      )}
      {canComment && (
        <MentionInput
          value={text}
          onChange={setText}
          picks={picks}
          onPicksChange={setPicks}
          candidates={candidates}
          currentUserId={userId}
          placeholder={t('comments.placeholder')}
          disabled={busy}
          onSubmit={() => void send()}
          placement="above"
        />
      )}
      <div className="vd-dialog-actions">
        <button type="button" onClick={onClose}>
          {t('comments.close')}
        </button>
        {canComment && (
          <button type="button" className="vd-primary" disabled={busy || !text.trim()} onClick={() => void send()}>
            {busy ? t('comments.sending') : t('comments.send')}
          </button>
        )}
      </div>
    </Dialog>
  );
}
