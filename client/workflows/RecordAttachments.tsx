// The files of a workflow record: each file's name (files sent through an outside link carry the
// respondent's e-mail), a download through a short-lived signed link, and "파일 첨부" for those who
// may attach.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { attachmentName, attachmentUrl, type RecordAttachment } from './recordFiles';

export interface RecordAttachmentsProps {
  client: SupabaseClient;
  attachments: readonly RecordAttachment[];
  /** Null for members who may not attach. */
  onAttach: ((file: File) => void) | null;
  busy: boolean;
  onError(message: string): void;
}

export function RecordAttachments({ client, attachments, onAttach, busy, onError }: RecordAttachmentsProps) {
  const t = useT();
  return (
    <>
      <ul className="vd-rfi-attachments">
        {attachments.map((a) => (
          <li key={a.id}>
            {attachmentName(a.storage_path, a.caption)}{' '}
            {a.ext_email && <span className="vd-badge vd-badge-neutral">{t('attachments.external', { email: a.ext_email })}</span>}{' '}
            <Button
              variant="link"
              onClick={() =>
                void attachmentUrl(client, a.storage_path).then((url) => (url ? window.open(url, '_blank', 'noopener') : onError(t('attachments.linkFailed'))))
              }
            >
              {t('rfis.download')}
            </Button>
          </li>
        ))}
      </ul>
      {onAttach && (
        <label className="vd-button">
          {t('rfis.attach')}
          <input
            type="file"
            hidden
            disabled={busy}
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = '';
              if (file) onAttach(file);
            }}
          />
        </label>
      )}
    </>
  );
}
