// The confirmation dialog: focus starts on cancel for a dangerous action, on confirm otherwise.
import { useRef, useSyncExternalStore } from 'react';
import { useT } from '../i18n/i18n';
import { Button } from './Button';
import { confirmation } from './confirmService';
import { Dialog } from './Dialog';

export function ConfirmDialog() {
  const t = useT();
  const pending = useSyncExternalStore(
    (onChange) => confirmation.subscribe(onChange),
    () => confirmation.current(),
  );
  const confirmRef = useRef<HTMLButtonElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);

  if (!pending) return null;
  const { request, answer } = pending;
  return (
    <Dialog alert title={request.title} onClose={() => answer(false)} description={request.message} initialFocus={request.danger ? cancelRef : confirmRef}>
      <div className="vd-modal-actions">
        <Button ref={cancelRef} onClick={() => answer(false)}>
          {request.cancelLabel ?? t('common.cancel')}
        </Button>
        <Button ref={confirmRef} variant={request.danger ? 'danger' : 'primary'} onClick={() => answer(true)}>
          {request.confirmLabel ?? t('common.confirm')}
        </Button>
      </div>
    </Dialog>
  );
}
