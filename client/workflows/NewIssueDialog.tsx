// "검측 항목 추가": the form for an item at a point picked on the drawing. Title (required,
// focused; Ctrl/Cmd+Enter submits), description, priority, assignee and due date.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useRef, useState, type KeyboardEvent } from 'react';
import { useT } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { Dialog } from '../core/ui/Dialog';
import { Select } from '../core/ui/Select';
import { ISSUE_PRIORITIES, PRIORITY_LABEL, type IssuePriority, type IssueRow } from './issueModel';
import { createIssue } from './issueService';

export interface NewIssueDialogProps {
  client: SupabaseClient;
  sheetId: string;
  at: { pageIndex: number; x: number; y: number };
  members: readonly MemberSummary[];
  onClose(): void;
  onCreated(issue: IssueRow): void;
}

export function NewIssueDialog({ client, sheetId, at, members, onClose, onCreated }: NewIssueDialogProps) {
  const t = useT();
  const titleRef = useRef<HTMLInputElement>(null);
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [priority, setPriority] = useState<IssuePriority>('normal');
  const [assignee, setAssignee] = useState('none');
  const [due, setDue] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    if (busy) return;
    if (!title.trim()) {
      setError(t('issues.new.titleRequired'));
      titleRef.current?.focus();
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const issue = await createIssue(client, {
        sheet: sheetId,
        page: at.pageIndex,
        x: at.x,
        y: at.y,
        title: title.trim(),
        description: description.trim(),
        priority,
        assignee: assignee === 'none' ? null : assignee,
        due: due || null,
      });
      onCreated(issue);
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
    <Dialog title={t('issues.new.title')} onClose={onClose} closeOnOutsideClick={false} initialFocus={titleRef}>
      <form
        className="vd-rfi-form"
        onKeyDown={submitOnCtrlEnter}
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <label>
          {t('issues.new.titleField')}
          <input ref={titleRef} value={title} maxLength={200} placeholder={t('issues.new.placeholder')} onChange={(e) => setTitle(e.target.value)} />
        </label>
        <label>
          {t('issues.new.description')}
          <textarea rows={3} value={description} onChange={(e) => setDescription(e.target.value)} />
        </label>
        <div className="vd-rfi-form-row">
          <span>{t('issues.col.priority')}</span>
          <Select<IssuePriority>
            label={t('issues.col.priority')}
            value={priority}
            options={ISSUE_PRIORITIES.map((p) => ({ value: p, label: t(PRIORITY_LABEL[p]) }))}
            onChange={setPriority}
          />
        </div>
        <div className="vd-rfi-form-row">
          <span>{t('issues.col.assignee')}</span>
          <Select
            label={t('issues.col.assignee')}
            value={assignee}
            options={[
              { value: 'none', label: t('issues.filter.unassigned') },
              ...members.filter((m) => m.status === 'active').map((m) => ({ value: m.id, label: m.name || m.id.slice(0, 8) })),
            ]}
            onChange={setAssignee}
          />
        </div>
        <label>
          {t('issues.col.due')}
          <input type="date" value={due} onChange={(e) => setDue(e.target.value)} />
        </label>
        {error && (
          <p role="alert" className="vd-issues-error">
            {error}
          </p>
        )}
        <div className="vd-modal-actions">
          <Button onClick={onClose} disabled={busy}>
            {t('issues.new.cancel')}
          </Button>
          <Button type="submit" variant="primary" disabled={busy}>
            {t('issues.new.create')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
