// What the canvas region shows while nothing is ready: loading, an error, or the empty start.
import { useT } from '../../core/i18n/i18n';

export function LoadingState() {
  const t = useT();
  return (
    <div className="vd-overlay" role="status">
      {t('editor.loadingPdf')}
    </div>
  );
}

export function ErrorState({ message }: { message: string }) {
  const t = useT();
  return (
    <div className="vd-overlay vd-error" role="alert">
      <strong>{t('editor.error')}</strong>
      <p data-testid="editor-error-message">{message}</p>
    </div>
  );
}

export function EmptyState({ onOpen }: { onOpen: (() => void) | null }) {
  const t = useT();
  return (
    <div className="vd-overlay vd-empty">
      <div className="vd-logo" aria-hidden>
        V
      </div>
      <h1>{t('app.name')}</h1>
      <p>{t('editor.tagline')}</p>
      {onOpen && (
        <button type="button" className="vd-button vd-primary" onClick={onOpen}>
          {t('editor.openPdf')}
        </button>
      )}
    </div>
  );
}
