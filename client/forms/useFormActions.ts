// Save, submit and delete of an open form, as both forms do them: errors stay in the dialog with
// the entered values; submit saves first and stops when that fails; success flashes "saved",
// announces, closes and reloads the list.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT, type Translate } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';
import { confirm } from '../core/ui/confirmService';
import { toast } from '../core/ui/toastService';
import { deleteForm, FormError, saveForm, submitForm, type DailyLogFields, type FormTable, type InspectionFields } from './formService';

/** How long the "saved" flash shows before the dialog closes. */
export const SAVED_FLASH_MS = 1400;

export interface FormActionTexts {
  submitTitle: TextKey;
  deleteTitle: TextKey;
  deleteAsk: TextKey;
  /** The message for a second form of the same date (daily logs). */
  duplicate?: TextKey;
}

function message(error: unknown, t: Translate, texts: FormActionTexts): string {
  if (error instanceof FormError) {
    if (texts.duplicate && error.duplicate) return t(texts.duplicate);
    if (error.message === 'not_changeable') return t('forms.notChangeable');
  }
  return error instanceof Error ? error.message : String(error);
}

export function useFormActions(props: {
  client: SupabaseClient;
  table: FormTable;
  projectId: string;
  id: string | null;
  fields(): DailyLogFields | InspectionFields;
  texts: FormActionTexts;
  onDone(): void;
}) {
  const t = useT();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const [id, setId] = useState(props.id);

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(message(failure, t, props.texts));
    } finally {
      setBusy(false);
    }
  };
  const persist = async (): Promise<string> => {
    const saved = await saveForm(props.client, props.table, props.projectId, id, props.fields());
    setId(saved);
    return saved;
  };

  return {
    busy,
    error,
    saved,
    setError,
    save: () =>
      run(async () => {
        await persist();
        setSaved(true);
        toast.success(t('forms.savedAnnounce'));
        await new Promise((resolve) => setTimeout(resolve, SAVED_FLASH_MS));
        props.onDone();
      }),
    submit: async () => {
      const ok = await confirm({
        title: t(props.texts.submitTitle),
        message: t('forms.submitAsk'),
        confirmLabel: t('forms.submit'),
        cancelLabel: t('forms.cancel'),
      });
      if (!ok) return;
      await run(async () => {
        const saved = await persist();
        await submitForm(props.client, props.table, saved);
        toast.success(t('forms.submittedAnnounce'));
        props.onDone();
      });
    },
    remove: async () => {
      if (!id) return;
      const ok = await confirm({
        title: t(props.texts.deleteTitle),
        message: t(props.texts.deleteAsk),
        confirmLabel: t('forms.delete'),
        cancelLabel: t('forms.cancel'),
        danger: true,
      });
      if (!ok) return;
      await run(async () => {
        await deleteForm(props.client, props.table, id);
        props.onDone();
      });
    },
  };
}
