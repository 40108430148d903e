// Renders the toast stack. The toast service keeps the timing; the primitive announces each new
// toast (errors assertively) and gives the stack its keyboard shortcut (F8) and swipe to dismiss.
import * as RadixToast from '@radix-ui/react-toast';
import { X } from 'lucide-react';
import { useSyncExternalStore } from 'react';
import { useT } from '../i18n/i18n';
import { IconButton } from './IconButton';
import { toast } from './toastService';

export function ToastLayer() {
  const t = useT();
  const toasts = useSyncExternalStore(
    (onChange) => toast.subscribe(onChange),
    () => toast.current(),
  );
  return (
    <RadixToast.Provider label={t('common.notifications')} duration={Infinity}>
      {toasts.map((item) => (
        <RadixToast.Root
          key={item.id}
          className={`vd-toast vd-toast-${item.variant}`}
          type={item.variant === 'error' ? 'foreground' : 'background'}
          role={item.variant === 'error' ? 'alert' : 'status'}
          aria-live="off"
          onOpenChange={(open) => !open && toast.dismiss(item.id)}
        >
          <RadixToast.Description>{item.message}</RadixToast.Description>
          <RadixToast.Close asChild>
            <IconButton icon={X} label={t('common.close')} tooltip={false} />
          </RadixToast.Close>
        </RadixToast.Root>
      ))}
      <RadixToast.Viewport className="vd-toasts" label={t('common.notificationsRegion')} />
    </RadixToast.Provider>
  );
}
