// The project's safety inspections (안전점검 tab): the list newest first, and the form of one.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Plus, ShieldCheck } from 'lucide-react';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { ProjectSummary } from '../core/projects/projectSummary';
import { Badge } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import { EmptyState } from '../core/ui/EmptyState';
import { authorLabel } from './authorLabel';
import { mayEditForm, resultCounts, type InspectionRow } from './formModel';
import { InspectionForm } from './InspectionForm';
import { useFormList } from './useFormList';
import './forms.css';

export function InspectionsTab({ client, project, userId }: { client: SupabaseClient; project: ProjectSummary; userId: string }) {
  const t = useT();
  const { rows, error, reload } = useFormList<InspectionRow>(client, 'inspection_logs', project.id);
  const [open, setOpen] = useState<{ inspection: InspectionRow | null } | null>(null);
  const mayWrite = can(project.myRole, 'writeSiteForms');
  const author = (id: string | null) => authorLabel(t, project.members, id, userId);
  const startNew = () => setOpen({ inspection: null });

  return (
    <section className="vd-forms" aria-labelledby="vd-inspection-title">
      <header className="vd-forms-head">
        <div>
          <h2 id="vd-inspection-title">{t('inspection.title')}</h2>
          <p className="vd-forms-subtitle">{t('forms.subtitle')}</p>
        </div>
        {rows && <span className="vd-forms-count">{t('inspection.count', { n: rows.length })}</span>}
        {mayWrite && (
          <Button variant="primary" onClick={startNew}>
            <Plus size={14} aria-hidden="true" /> {t('inspection.new')}
          </Button>
        )}
      </header>
      {error && (
        <p role="alert" className="vd-form-error">
          {error}
        </p>
      )}
      {!rows && !error && <p>{t('forms.loading')}</p>}
      {rows && rows.length === 0 && (
        <EmptyState icon={ShieldCheck} title={t('inspection.empty')} hint={t('inspection.emptyHint')}>
          {mayWrite && (
            <Button variant="primary" onClick={startNew}>
              {t('inspection.new')}
            </Button>
          )}
        </EmptyState>
      )}
      {rows && rows.length > 0 && (
        <ul className="vd-forms-list">
          {rows.map((inspection) => {
            const counts = resultCounts(inspection.body);
            return (
              <li key={inspection.id}>
                <button type="button" className="vd-forms-row" onClick={() => setOpen({ inspection })}>
                  <strong>{inspection.inspection_date}</strong>
                  <span>{inspection.inspection_type ?? '—'}</span>
                  <span>{inspection.area ?? ''}</span>
                  <span>
                    {t('inspection.pass', { p: counts.pass })}
                    {counts.fail > 0 && t('inspection.fail', { f: counts.fail })}
                  </span>
                  <span className="vd-forms-author">{author(inspection.author)}</span>
                  <Badge tone={inspection.status === 'submitted' ? 'success' : 'warning'}>{t(`forms.status.${inspection.status}`)}</Badge>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {open && (
        <InspectionForm
          client={client}
          projectId={project.id}
          inspection={open.inspection}
          editable={mayEditForm(mayWrite, open.inspection, userId)}
          authorLabel={author(open.inspection?.author ?? userId)}
          onClose={() => setOpen(null)}
          onDone={() => {
            setOpen(null);
            reload();
          }}
        />
      )}
    </section>
  );
}
