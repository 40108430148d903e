// The confirmation dialog: focus starts on cancel for a dangerous action, on confirm otherwise.
import { useEffect, useRef, useSyncExternalStore } from 'react';
import { useT } from '../i18n/i18n';
import { confirmation } from './confirmService';

export function ConfirmDialog() {
  const t = useT();
  const pending = useSyncExternalStore(
    (onChange) => confirmation.subscribe(onChange),
    () => confirmation.current(),
  );
  const confirmRef = useRef<HTMLButtonElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!pending) return;
    (pending.request.danger ? cancelRef : confirmRef).current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') pending.answer(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [pending]);

  if (!pending) return null;
  const { request, answer } = pending;
  return (
    <div className="vd-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && answer(false)}>
      <div className="vd-modal" role="alertdialog" aria-modal="true" aria-labelledby="vd-confirm-title">
        <h2 id="vd-confirm-title">{request.title}</h2>
        <p>{request.message}</p>
        <div className="vd-modal-actions">
          <button type="button" ref={cancelRef} onClick={() => answer(false)}>
            {request.cancelLabel ?? t('common.cancel')}
          </button>
          <button type="button" ref={confirmRef} className={request.danger ? 'vd-button-danger' : 'vd-button-primary'} onClick={() => answer(true)}>
            {request.confirmLabel ?? t('common.confirm')}
          </button>
        </div>
      </div>
    </div>
  );
}
