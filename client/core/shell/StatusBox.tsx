// The shell's status box at the bottom right: an error with retry, or the progress of busy work.
import { useT } from '../i18n/i18n';

export type BusyState = { kind: 'upload'; fileName: string; index: number; count: number; percent: number } | { kind: 'sync' };

export interface StatusBoxProps {
  error: string | null;
  busy: BusyState | null;
  onRetry(): void;
  onDismiss(): void;
}

export function StatusBox({ error, busy, onRetry, onDismiss }: StatusBoxProps) {
  const t = useT();
  if (error) {
    return (
      <div className="vd-status-box" role="alert">
        <span>{error}</span>
        <div className="vd-row">
          <button type="button" onClick={onRetry}>
            {t('common.retry')}
          </button>
          <button type="button" onClick={onDismiss}>
            {t('common.dismiss')}
          </button>
        </div>
      </div>
    );
  }
  if (!busy) return null;
  if (busy.kind === 'sync') {
    return (
      <div className="vd-status-box" role="status">
        {t('shell.syncing')}
      </div>
    );
  }
  const counter = busy.count > 1 ? ` (${busy.index}/${busy.count})` : '';
  return (
    <div className="vd-status-box" role="status">
      <span>
        {busy.fileName}
        {counter} {t('shell.uploading', { p: Math.round(busy.percent) })}
      </span>
      <progress max={100} value={busy.percent} />
    </div>
  );
}
