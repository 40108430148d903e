// The autosave badge in the doc bar; its state attribute carries the save status.
import { useT } from '../core/i18n/i18n';
import type { SaveStatus } from './editorPersistence';
import './sync.css';
import { Check, CircleAlert, LoaderCircle } from 'lucide-react';

export function SaveBadge({ status, onRetry }: { status: SaveStatus; onRetry(): void }) {
  const t = useT();
  if (status === 'error') {
    return (
      <button type="button" className="vd-save-badge vd-save-error" data-state={status} title={t('sync.saveFailedHint')} onClick={onRetry}>
        <CircleAlert size={14} aria-hidden="true" /> {t('sync.saveFailed')}
      </button>
    );
  }
  if (status === 'saving') {
    return (
      <span className="vd-save-badge" data-state={status} role="status">
        <LoaderCircle size={14} aria-hidden="true" /> {t('sync.saving')}
      </span>
    );
  }
  return (
    <span className="vd-save-badge" data-state={status} role="status" title={t('sync.savedHint')}>
      <Check size={14} aria-hidden="true" /> {t('sync.saved')}
    </span>
  );
}
