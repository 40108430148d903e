// "새 RFI 작성": subject, question, discipline, due date, a linked drawing, priority and one file.
// A linked drawing pins the RFI at its first page, point (0, 0); the file is attached after the
// RFI exists, and its failure leaves the RFI with a note.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useRef, useState, type KeyboardEvent } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { Dialog } from '../core/ui/Dialog';
import { Select } from '../core/ui/Select';
import { RFI_PRIORITIES, RFI_PRIORITY_LABEL, type RfiPriority, type RfiRow } from './rfiModel';
import { attachRecordFile } from './recordFiles';
import { createRfi } from './rfiService';

/** A drawing the RFI may link to: a current sheet of the project. */
export interface SheetChoice {
  id: string;
  code: string;
  name: string;
}

export function sheetChoiceLabel(sheet: SheetChoice): string {
  return sheet.code ? `${sheet.code} · ${sheet.name}` : sheet.name;
}

export interface NewRfiDialogProps {
  client: SupabaseClient;
  projectId: string;
  sheets: readonly SheetChoice[];
  /** A pin picked on a drawing; the drawing choice is then not offered. */
  pin?: { sheet: string; page: number; x: number; y: number };
  onClose(): void;
  /** The RFI exists; `note` is set when its file could not be attached. */
  onCreated(rfi: RfiRow, note: string | null): void;
}

export function NewRfiDialog({ client, projectId, sheets, pin, onClose, onCreated }: NewRfiDialogProps) {
  const t = useT();
  const subjectRef = useRef<HTMLInputElement>(null);
  const [subject, setSubject] = useState('');
  const [question, setQuestion] = useState('');
  const [discipline, setDiscipline] = useState('');
  const [due, setDue] = useState('');
  const [sheet, setSheet] = useState('none');
  const [priority, setPriority] = useState<RfiPriority>('normal');
  const [file, setFile] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    if (busy) return;
    if (!subject.trim()) {
      setError(t('rfis.subjectRequired'));
      subjectRef.current?.focus();
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const rfi = await createRfi(client, {
        project: projectId,
        subject: subject.trim(),
        question: question.trim(),
        discipline: discipline.trim() || null,
        due: due || null,
        priority,
        pin: pin ?? (sheet === 'none' ? null : { sheet, page: 0, x: 0, y: 0 }),
      });
      let note: string | null = null;
      if (file) {
        try {
          await attachRecordFile(client, { kind: 'rfi', id: rfi.id, projectId: rfi.project_id }, file);
        } catch {
          note = t('rfis.attachFailedAfterCreate');
        }
      }
      onCreated(rfi, note);
    } catch (failure) {
      setError((failure as Error).message);
      setBusy(false);
    }
  };
  const submitOnCtrlEnter = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void submit();
    }
  };

  return (
    <Dialog title={t('rfis.newTitle')} onClose={onClose} closeOnOutsideClick={false} initialFocus={subjectRef} className="vd-rfi-new">
      <form
        className="vd-rfi-form"
        onKeyDown={submitOnCtrlEnter}
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <label>
          {t('rfis.field.subject')}
          <input
            ref={subjectRef}
            value={subject}
            placeholder={t('rfis.field.subjectPlaceholder')}
            maxLength={200}
            onChange={(e) => setSubject(e.target.value)}
          />
        </label>
        <label>
          {t('rfis.field.question')}
          <textarea rows={4} value={question} onChange={(e) => setQuestion(e.target.value)} />
        </label>
        <label>
          {t('rfis.field.discipline')}
          <input value={discipline} maxLength={80} onChange={(e) => setDiscipline(e.target.value)} />
        </label>
        <label>
          {t('rfis.field.due')}
          <input type="date" value={due} onChange={(e) => setDue(e.target.value)} />
        </label>
        {!pin && (
          <div className="vd-rfi-form-row">
            <span>{t('rfis.field.sheet')}</span>
            <Select
              label={t('rfis.field.sheet')}
              value={sheet}
              options={[{ value: 'none', label: t('rfis.field.noSheet') }, ...sheets.map((s) => ({ value: s.id, label: sheetChoiceLabel(s) }))]}
              onChange={setSheet}
            />
          </div>
        )}
        <div className="vd-rfi-form-row">
          <span>{t('rfis.field.priority')}</span>
          <Select<RfiPriority>
            label={t('rfis.field.priority')}
            value={priority}
            options={RFI_PRIORITIES.map((p) => ({ value: p, label: t(RFI_PRIORITY_LABEL[p]) }))}
            onChange={setPriority}
          />
        </div>
        {!pin && (
          <label>
            {t('rfis.field.file')}
            <input type="file" onChange={(e) => setFile(e.target.files?.[0] ?? null)} />
          </label>
        )}
        {error && (
          <p role="alert" className="vd-issues-error">
            {error}
          </p>
        )}
        <div className="vd-dialog-actions">
          <Button onClick={onClose} disabled={busy}>
            {t('rfis.cancel')}
          </Button>
          <Button type="submit" variant="primary" disabled={busy}>
            {t('rfis.submit')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
