// Renders the toast stack; success and info are announced politely, errors as alerts.
import { useSyncExternalStore } from 'react';
import { useT } from '../i18n/i18n';
import { toast } from './toastService';

export function ToastLayer() {
  const t = useT();
  const toasts = useSyncExternalStore(
    (onChange) => toast.subscribe(onChange),
    () => toast.current(),
  );
  return (
    <div className="vd-toasts">
      {toasts.map((item) => (
        <div
          key={item.id}
          className={`vd-toast vd-toast-${item.variant}`}
          role={item.variant === 'error' ? 'alert' : 'status'}
          aria-live={item.variant === 'error' ? 'assertive' : 'polite'}
        >
          <span>{item.message}</span>
          <button type="button" className="vd-icon-button" aria-label={t('common.close')} onClick={() => toast.dismiss(item.id)}>
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
