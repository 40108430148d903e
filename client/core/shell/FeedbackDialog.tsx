// The feedback dialog: a feature request, bug report or other note sent through `submit_voc`.
import { useState, type FormEvent } from 'react';
import { backend, errorMessage } from '../backend/backendClient';
import { useT } from '../i18n/i18n';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';

export type FeedbackType = 'feature' | 'bug' | 'other';

export const MAX_TITLE = 200;
export const MAX_BODY = 8000;
/** The editor's drawing surface, captured with a bug report. */
export const DRAWING_SURFACE_SELECTOR = 'canvas.vd-canvas, canvas[data-drawing-surface]';

function captureDrawingSurface(): string | null {
  const canvas = document.querySelector<HTMLCanvasElement>(DRAWING_SURFACE_SELECTOR);
  if (!canvas) return null;
  try {
    return canvas.toDataURL('image/png');
  } catch {
    return null;
  }
}

export function FeedbackDialog({ preset, projectId, onClose }: { preset: FeedbackType; projectId: string | null; onClose(): void }) {
  const t = useT();
  const [type, setType] = useState<FeedbackType>(preset);
  const [title, setTitle] = useState('');
  const [body, setBody] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState(false);
  const [screenshot] = useState(() => (preset === 'bug' ? captureDrawingSurface() : null));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setError(null);
    if (!title.trim()) return setError(t('feedback.subjectRequired'));
    const client = backend();
    if (!client) return setError(t('backend.notConfigured'));
    setBusy(true);
    try {
      const { error: rpcError } = await client.rpc('submit_voc', {
        p_type: type,
        p_title: title.trim(),
        p_body: body.trim(),
        p_project_id: projectId,
      });
      if (rpcError) setError(errorMessage(rpcError, t('feedback.failed')));
      else setDone(true);
    } catch (failure) {
      setError(errorMessage(failure, t('feedback.failed')));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog title={done ? t('feedback.thanks') : t('feedback.title')} onClose={onClose} closeOnOutsideClick={done}>
      {done ? (
        <>
          <p>{t('feedback.delivered')}</p>
          <div className="vd-modal-actions">
            <Button variant="primary" onClick={onClose}>
              {t('common.close')}
            </Button>
          </div>
        </>
      ) : (
        <form onSubmit={(e) => void submit(e)} noValidate>
          <p className="vd-muted">{t('feedback.intro')}</p>
          <label className="vd-field">
            <span>{t('feedback.type')}</span>
            <select value={type} onChange={(e) => setType(e.target.value as FeedbackType)}>
              <option value="feature">{t('feedback.type.feature')}</option>
              <option value="bug">{t('feedback.type.bug')}</option>
              <option value="other">{t('feedback.type.other')}</option>
            </select>
          </label>
          <label className="vd-field">
            <span>{t('feedback.subject')}</span>
            <input value={title} maxLength={MAX_TITLE} required placeholder={t('feedback.subjectPlaceholder')} onChange={(e) => setTitle(e.target.value)} />
          </label>
          <label className="vd-field">
            <span>{t('feedback.body')}</span>
            <textarea value={body} maxLength={MAX_BODY} rows={6} onChange={(e) => setBody(e.target.value)} />
          </label>
          {screenshot && (
            <div className="vd-feedback-shot">
              <p className="vd-muted">{t('feedback.captured')}</p>
              <img src={screenshot} alt="" />
              <a href={screenshot} download="veridraft-bug.png">
                {t('feedback.saveImage')}
              </a>
            </div>
          )}
          {error && (
            <div className="vd-alert" role="alert">
              {error}
            </div>
          )}
          <div className="vd-modal-actions">
            <Button onClick={onClose}>{t('common.cancel')}</Button>
            <Button type="submit" variant="primary" disabled={busy}>
              {busy ? t('feedback.sending') : t('feedback.send')}
            </Button>
          </div>
        </form>
      )}
    </Dialog>
  );
}
