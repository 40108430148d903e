// The project's settings: name, site, code, client and location, and the danger zone. Only the
// owner may change them; the server refuses anyone else whatever this form shows.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useT } from '../core/i18n/i18n';
import './projectTabs.css';
import { can } from '../core/projects/capabilities';
import { deleteProject, updateProject } from '../core/projects/projectService';
import type { ProjectSummary } from '../core/projects/projectSummary';
import { Field } from '../core/ui/Field';
import { changeOf, formOf, type SettingsForm } from './projectSettingsForm';

const SAVED_NOTICE_MS = 1600;

export interface SettingsTabProps {
  client: SupabaseClient;
  project: ProjectSummary;
  /** After a save, successful or not: the project list reloads. */
  onSaved(): void;
  onDeleted(): void;
}

export function SettingsTab({ client, project, onSaved, onDeleted }: SettingsTabProps) {
  const t = useT();
  const mayEdit = can(project.myRole, 'editSettings');
  const [saved, setSaved] = useState<SettingsForm>(() => formOf(project));
  const [form, setForm] = useState<SettingsForm>(saved);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<'saved' | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [deleteStep, setDeleteStep] = useState<0 | 1>(0);
  const [deleting, setDeleting] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  // A reloaded project becomes the new baseline; edits in progress are kept.
  const baseline = useRef(saved);
  useEffect(() => {
    const fresh = formOf(project);
    const previous = baseline.current;
    baseline.current = fresh;
    setSaved(fresh);
    setForm((current) => (Object.keys(changeOf(previous, current)).length === 0 ? fresh : current));
  }, [project]);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const change = changeOf(saved, form);
  const changed = Object.keys(change).length > 0;
  const set = (key: keyof SettingsForm) => (value: string) => setForm((f) => ({ ...f, [key]: value }));

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!mayEdit || !changed || busy || !form.name.trim()) return;
    setBusy(true);
    setError(null);
    setSaved(form);
    baseline.current = form;
    try {
      await updateProject(client, project.id, change, t('dashboard.saveFailed'));
      setNotice('saved');
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setNotice(null), SAVED_NOTICE_MS);
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : t('dashboard.saveFailed'));
    } finally {
      setBusy(false);
      onSaved();
    }
  };

  const remove = async () => {
    setDeleting(true);
    setError(null);
    try {
      await deleteProject(client, project.id);
      onDeleted();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : t('dashboard.settings.deleteFailed'));
      setDeleting(false);
      setDeleteStep(0);
    }
  };

  return (
    <div role="tabpanel" className="vd-settings">
      <form onSubmit={(e) => void save(e)}>
        {!mayEdit && <p className="vd-notice">{t('dashboard.settings.ownerOnly')}</p>}
        <Field label={t('dashboard.settings.name')} value={form.name} onChange={set('name')} readOnly={!mayEdit} maxLength={200} />
        <Field label={t('dashboard.settings.site')} value={form.site} onChange={set('site')} readOnly={!mayEdit} maxLength={200} />
        <Field label={t('dashboard.settings.code')} value={form.code} onChange={set('code')} readOnly={!mayEdit} maxLength={60} />
        <Field label={t('dashboard.settings.client')} value={form.client} onChange={set('client')} readOnly={!mayEdit} maxLength={200} />
        <div className="vd-row">
          <Field label={t('dashboard.settings.lat')} value={form.lat} onChange={set('lat')} readOnly={!mayEdit} hint={t('dashboard.settings.coordinateHint')} />
          <Field label={t('dashboard.settings.lng')} value={form.lng} onChange={set('lng')} readOnly={!mayEdit} />
        </div>
        {mayEdit && !form.name.trim() && <p className="vd-field-hint">{t('dashboard.settings.nameRequired')}</p>}
        {mayEdit && (
          <div className="vd-row">
            <button type="submit" disabled={!changed || busy || !form.name.trim()}>
              {busy ? t('common.saving') : t('common.save')}
            </button>
            {notice === 'saved' && <span role="status">{t('common.saved')}</span>}
          </div>
        )}
        {error && <p role="alert">{error}</p>}
      </form>
      {can(project.myRole, 'deleteProject') && (
        <section className="vd-danger-zone" aria-label={t('dashboard.settings.deleteTitle')}>
          <h2>{t('dashboard.settings.deleteTitle')}</h2>
          <p className="vd-muted">{t('dashboard.settings.deleteBody')}</p>
          {deleteStep === 0 ? (
            <button type="button" className="vd-danger" onClick={() => setDeleteStep(1)}>
              {t('dashboard.settings.deleteTitle')}
            </button>
          ) : (
            <div className="vd-row" role="group" aria-label={t('dashboard.settings.deleteAsk')}>
              <span>{t('dashboard.settings.deleteAsk')}</span>
              <button type="button" className="vd-danger" disabled={deleting} onClick={() => void remove()}>
                {t('dashboard.settings.deleteConfirm')}
              </button>
              <button type="button" disabled={deleting} onClick={() => setDeleteStep(0)}>
                {t('common.cancel')}
              </button>
            </div>
          )}
        </section>
      )}
    </div>
  );
}
