// A question asked inside a card or bar, with confirm and cancel.
import { useT } from '../../core/i18n/i18n';

export function InlineConfirm({ message, busy, onConfirm, onCancel }: { message: string; busy: boolean; onConfirm(): void; onCancel(): void }) {
  const t = useT();
  return (
    <div className="vd-inline-confirm" role="group" aria-label={message}>
      <span>{message}</span>
      <button type="button" disabled={busy} onClick={onConfirm}>
        {busy ? t('sheetlist.working') : t('sheetlist.confirm')}
      </button>
      <button type="button" disabled={busy} onClick={onCancel}>
        {t('sheetlist.cancel')}
      </button>
    </div>
  );
}
