// The frame both form dialogs share: the lock bar of a read-only form, the error bar, the footer
// (delete, save draft, submit) of an editable one, and "Export PDF" for a stored form.
import { FileDown, Lock } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useT } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';
import { platformAdapter } from '../core/platform/platformAdapter';
import { Button } from '../core/ui/Button';
import { Dialog } from '../core/ui/Dialog';
import { formPdf, type FormPdfContent } from './formPdf';
import { formPdfName } from './formPdfContent';
import type { useFormActions } from './useFormActions';

export function FormFrame(props: {
  title: string;
  editable: boolean;
  /** The lock bar's text for a read-only form, with " · By {author}". */
  lock: { key: TextKey; author: string } | null;
  stored: boolean;
  date: string;
  actions: ReturnType<typeof useFormActions>;
  pdf(): FormPdfContent;
  onClose(): void;
  testId: string;
  children: ReactNode;
}) {
  const t = useT();
  const { actions } = props;
  const [pdfError, setPdfError] = useState<string | null>(null);
  const exportPdf = async () => {
    setPdfError(null);
    try {
      const content = props.pdf();
      await platformAdapter().saveFile(formPdfName(content.title, props.date), await formPdf(content), 'application/pdf');
    } catch (failure) {
      setPdfError(t('forms.pdfFailed', { message: failure instanceof Error ? failure.message : String(failure) }));
    }
  };
  const error = actions.error ?? pdfError;
  return (
    <Dialog title={props.title} onClose={props.onClose} closeOnOutsideClick={false} className="vd-form-dialog" testId={props.testId}>
      {props.lock && (
        <p className="vd-form-lock" role="status">
          <Lock size={14} aria-hidden="true" /> {t(props.lock.key)}
          {t('forms.byAuthor', { author: props.lock.author })}
        </p>
      )}
      {error && (
        <p role="alert" className="vd-form-error">
          {error}
        </p>
      )}
      <div className="vd-form-body">{props.children}</div>
      <div className="vd-form-footer">
        {props.stored && (
          <Button variant="quiet" onClick={() => void exportPdf()}>
            <FileDown size={14} aria-hidden="true" /> {t('forms.exportPdf')}
          </Button>
        )}
        <span className="vd-form-spacer" />
        {actions.saved && <span className="vd-form-saved">{t('forms.saved')}</span>}
        {props.editable && (
          <>
            {props.stored && (
              <Button variant="danger" disabled={actions.busy} onClick={() => void actions.remove()}>
                {t('forms.delete')}
              </Button>
            )}
            <Button disabled={actions.busy} onClick={() => void actions.save()}>
              {t('forms.saveDraft')}
            </Button>
            <Button variant="primary" disabled={actions.busy} onClick={() => void actions.submit()}>
              {t('forms.submit')}
            </Button>
          </>
        )}
        {!props.editable && <Button onClick={props.onClose}>{t('forms.close')}</Button>}
      </div>
    </Dialog>
  );
}
