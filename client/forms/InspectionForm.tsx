// The safety inspection dialog (안전점검표): date, type, area, the checklist, the findings and the
// overall opinion.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useId, useState } from 'react';
import { useLang, useT } from '../core/i18n/i18n';
import { Field } from '../core/ui/Field';
import { FormFrame } from './FormFrame';
import {
  defaultChecklist,
  INSPECTION_TYPES,
  localDate,
  readInspectionBody,
  type CheckItem,
  type DefectRow,
  type InspectionBody,
  type InspectionRow,
} from './formModel';
import { inspectionPdf } from './formPdfContent';
import { RowTable } from './RowTable';
import { TextArea } from './TextArea';
import { useFormActions } from './useFormActions';

export function InspectionForm(props: {
  client: SupabaseClient;
  projectId: string;
  inspection: InspectionRow | null;
  editable: boolean;
  authorLabel: string;
  onClose(): void;
  onDone(): void;
}) {
  const t = useT();
  const lang = useLang();
  const { inspection, editable } = props;
  const typeId = useId();
  const types = INSPECTION_TYPES[lang];
  const [date, setDate] = useState(inspection?.inspection_date ?? localDate());
  const [type, setType] = useState(inspection ? (inspection.inspection_type ?? '') : types[0]!);
  const [area, setArea] = useState(inspection?.area ?? '');
  const [body, setBody] = useState<InspectionBody>(() =>
    inspection ? readInspectionBody(inspection.body) : { items: defaultChecklist(lang), defects: [], overall: '' },
  );
  const patch = (part: Partial<InspectionBody>) => setBody((b) => ({ ...b, ...part }));
  const actions = useFormActions({
    client: props.client,
    table: 'inspection_logs',
    projectId: props.projectId,
    id: inspection?.id ?? null,
    fields: () => ({ inspection_date: date, inspection_type: type || null, area: area.trim() || null, body }),
    texts: { submitTitle: 'inspection.submitTitle', deleteTitle: 'inspection.deleteTitle', deleteAsk: 'inspection.deleteAsk' },
    onDone: props.onDone,
  });
  const locked = !editable;
  const typeOptions = type && !types.includes(type) ? [type, ...types] : types;
  const results = (['pass', 'fail', 'na'] as const).map((value) => ({ value, label: t(`inspection.result.${value}`) }));
  return (
    <FormFrame
      title={t('inspection.title')}
      editable={editable}
      lock={locked ? { key: inspection?.status === 'submitted' ? 'inspection.lockSubmitted' : 'inspection.lockOther', author: props.authorLabel } : null}
      stored={inspection !== null}
      date={date}
      actions={actions}
      pdf={() => inspectionPdf(t, { date, type, area, body, author: props.authorLabel, status: inspection?.status ?? 'draft' })}
      onClose={props.onClose}
      testId="inspection-form"
    >
      <div className="vd-form-header">
        <Field label={t('inspection.date')} type="date" value={date} onChange={setDate} readOnly={locked} />
        <div className="vd-field">
          <label htmlFor={typeId}>{t('inspection.type')}</label>
          <select id={typeId} value={type} disabled={locked} onChange={(e) => setType(e.target.value)}>
            {typeOptions.map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
          </select>
        </div>
        <Field label={t('inspection.area')} value={area} onChange={setArea} readOnly={locked} hint={t('inspection.areaHint')} />
      </div>
      <RowTable<CheckItem>
        heading={t('inspection.checklist')}
        columns={[
          { key: 'category', label: t('inspection.category'), kind: 'text' },
          { key: 'item', label: t('inspection.item'), kind: 'text' },
          { key: 'result', label: t('inspection.result'), kind: { options: results } },
          { key: 'note', label: t('inspection.note'), kind: 'text' },
        ]}
        rows={body.items}
        onChange={(items) => patch({ items })}
        blank={() => ({ category: '', item: '', result: 'pass', note: '' })}
        disabled={locked}
        addLabel={t('inspection.addItem')}
      />
      <RowTable<DefectRow>
        heading={t('inspection.defects')}
        columns={[
          { key: 'location', label: t('inspection.location'), kind: 'text' },
          { key: 'detail', label: t('inspection.detail'), kind: 'text' },
          { key: 'action', label: t('inspection.action'), kind: 'text' },
        ]}
        rows={body.defects}
        onChange={(defects) => patch({ defects })}
        blank={() => ({ location: '', detail: '', action: '' })}
        disabled={locked}
      />
      <TextArea label={t('inspection.overall')} value={body.overall} onChange={(overall) => patch({ overall })} disabled={locked} />
    </FormFrame>
  );
}
