// The "new project" dialog: name, site, client and code; the colour is the accent in use.
import { useState, type FormEvent } from 'react';
import { useT } from '../i18n/i18n';
import type { NewProject } from '../projects/projectService';
import { ACCENTS, ACCENT_IN_USE } from '../shell/appearance';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';

export interface CreateProjectDialogProps {
  onCreate(fields: NewProject): Promise<void>;
  onClose(): void;
}

export function CreateProjectDialog({ onCreate, onClose }: CreateProjectDialogProps) {
  const t = useT();
  const [name, setName] = useState('');
  const [site, setSite] = useState('');
  const [client, setClient] = useState('');
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!name.trim() || busy) return;
    setBusy(true);
    setError(null);
    try {
      await onCreate({ name, site, client, code, color: ACCENTS[ACCENT_IN_USE][0] });
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : t('dashboard.create.failed'));
      setBusy(false);
    }
  };

  return (
    <Dialog title={t('dashboard.create.title')} onClose={onClose} closeOnOutsideClick={false}>
      <form onSubmit={(e) => void submit(e)}>
        <Field label={t('dashboard.create.name')} value={name} onChange={setName} maxLength={200} />
        <Field label={t('dashboard.create.site')} value={site} onChange={setSite} maxLength={200} />
        <Field label={t('dashboard.create.client')} value={client} onChange={setClient} maxLength={200} />
        <Field label={t('dashboard.create.code')} value={code} onChange={setCode} maxLength={60} />
        {error && <p role="alert">{error}</p>}
        <div className="vd-modal-actions">
          <Button onClick={onClose}>{t('common.cancel')}</Button>
          <Button type="submit" variant="primary" disabled={!name.trim() || busy}>
            {busy ? t('dashboard.create.creating') : t('dashboard.create.submit')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
