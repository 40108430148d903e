// One inspection item: its fields (edited against the version shown), its status with the allowed
// transitions, its meta line, watchers, comments and its activity.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useMemo, useState } from 'react';
import { useT, type Translate } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { ExternalLinkPanel } from '../notify/ExternalLinkPanel';
import { loadMentionCandidates } from '../notify/mentionCandidates';
import type { MentionCandidate } from '../notify/mentions';
import { memberName } from './memberName';
import { RecordComments } from './RecordComments';
import { RecordWatchers } from './RecordWatchers';
import { addComment, addWatcher, listComments, listWatchers, removeWatcher, type RecordComment } from './recordThread';
import { ISSUE_PRIORITIES, normalPriority, normalStatus, PRIORITY_LABEL, STATUS_LABEL, transitionsFrom, type ActivityRow, type IssueRow } from './issueModel';
import { changedFields, saveRecordFields, STALE_RECORD } from './recordFields';
import { RecordFieldsForm } from './RecordFieldsForm';
import { IssueActionError, listIssueActivity, listStamps, setIssueStatus, type StampRow } from './issueService';
import { InspectionTypesDialog, StampChips } from './InspectionTypes';
import { StatusChip } from './StatusChip';
import { IssuePhotos } from './IssuePhotos';

export interface IssueDetailProps {
  client: SupabaseClient;
  issue: IssueRow;
  role: Role;
  members: readonly MemberSummary[];
  /** The signed-in member: comments and watching need one. */
  userId?: string | null;
  onBack(): void;
  onChanged(): void;
}

function statusLabel(t: Translate, value: string | null): string {
  return value && value === normalStatus(value) ? t(STATUS_LABEL[normalStatus(value)]) : (value ?? '');
}

export function activityText(t: Translate, row: ActivityRow): string {
  switch (row.kind) {
    case 'created':
      return t('issues.activity.created');
    case 'status':
      return t('issues.activity.status', { from: statusLabel(t, row.from_val), to: statusLabel(t, row.to_val) });
    case 'assignee':
      return row.to_val ? t('issues.activity.assigned') : t('issues.activity.unassigned');
    case 'due':
      return t('issues.activity.due');
    case 'recheckFail': {
      const n = Number.parseInt(row.to_val ?? '', 10);
      return t('issues.activity.recheckFail', { n: Number.isNaN(n) ? 0 : n });
    }
    case 'reopened':
      return t('issues.activity.reopened');
    default:
      return row.kind;
  }
}

export function IssueDetail({ client, issue, role, members, userId = null, onBack, onChanged }: IssueDetailProps) {
  const t = useT();
  const [activity, setActivity] = useState<ActivityRow[]>([]);
  const [comments, setComments] = useState<RecordComment[]>([]);
  const [watchers, setWatchers] = useState<string[]>([]);
  const [candidates, setCandidates] = useState<MentionCandidate[]>([]);
  const [thread, setThread] = useState(0);
  const record = useMemo(() => ({ kind: 'issue' as const, id: issue.id, projectId: issue.project_id }), [issue.id, issue.project_id]);
  // Item rights: editors, or the item's creator or assignee who may inspect.
  const itemRights = can(role, 'manageIssues') || (can(role, 'inspectIssues') && !!userId && (issue.created_by === userId || issue.assignee === userId));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [editing, setEditing] = useState(false);
  const [stamps, setStamps] = useState<StampRow[]>([]);
  const [stampRound, setStampRound] = useState(0);
  const [managingTypes, setManagingTypes] = useState(false);
  const status = normalStatus(issue.status);
  // Editors move any status; reviewers decide a re-inspection.
  const mayMove = can(role, 'manageIssues') || (status === 'ready' && can(role, 'inspectIssues'));

  useEffect(() => {
    let wanted = true;
    listIssueActivity(client, issue.id).then(
      (rows) => wanted && setActivity(rows),
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, issue.id, issue.status, issue.updated_at]);

  useEffect(() => {
    let wanted = true;
    Promise.all([listComments(client, record), listWatchers(client, record)]).then(
      ([c, w]) => {
        if (!wanted) return;
        setComments(c);
        setWatchers(w);
      },
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, record, thread]);

  useEffect(() => {
    let wanted = true;
    listStamps(client, issue.project_id).then(
      (rows) => wanted && setStamps(rows),
      () => undefined,
    );
    return () => {
      wanted = false;
    };
  }, [client, issue.project_id, stampRound]);

  useEffect(() => {
    let wanted = true;
    loadMentionCandidates(client, issue.project_id).then(
      (list) => wanted && setCandidates(list),
      () => undefined,
    );
    return () => {
      wanted = false;
    };
  }, [client, issue.project_id]);

  const act = async (action: () => Promise<unknown>): Promise<boolean> => {
    setBusy(true);
    setError(null);
    try {
      await action();
      setThread((n) => n + 1);
      return true;
    } catch (failure) {
      setError((failure as Error).message);
      return false;
    } finally {
      setBusy(false);
    }
  };

  // Trimmed title (the old one when emptied), description as typed, priority, due or none; only
  // what changed is sent. A stale save closes the form so it reopens on the stored copy.
  const saveFields = async (draft: Record<string, string>, direct?: { stamp_id: string | null }) => {
    setBusy(true);
    setError(null);
    try {
      const fields = direct
        ? changedFields(issue, direct)
        : changedFields(issue, {
            title: draft.title?.trim() || issue.title,
            description: draft.description ?? '',
            priority: draft.priority ?? normalPriority(issue.priority),
            due_date: draft.due || null,
          });
      await saveRecordFields(client, 'issues', issue.id, issue.updated_at, fields);
      setEditing(false);
    } catch (failure) {
      const stale = failure instanceof IssueActionError && failure.refusal === STALE_RECORD;
      if (stale) setEditing(false);
      setError(stale ? t('issues.conflict') : (failure as Error).message);
    } finally {
      setBusy(false);
      onChanged();
    }
  };

  const move = async (to: string) => {
    setBusy(true);
    setError(null);
    try {
      await setIssueStatus(client, issue.id, to, status);
    } catch (failure) {
      setError(failure instanceof IssueActionError && failure.refusal === 'stale_status' ? t('issues.conflict') : (failure as Error).message);
    } finally {
      setBusy(false);
      onChanged();
    }
  };

  return (
    <section className="vd-issue-detail" aria-label={`#${issue.number} ${issue.title}`}>
      <Button variant="link" onClick={onBack}>
        {t('issues.back')}
      </Button>
      <h2>
        <span className="vd-issue-number" data-status={status}>
          #{issue.number}
        </span>{' '}
        {issue.title}
      </h2>
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}
      {editing ? (
        <RecordFieldsForm
          fields={[
            { key: 'title', label: t('issues.new.titleField'), kind: 'text' },
            { key: 'description', label: t('issues.new.description'), kind: 'lines' },
            {
              key: 'priority',
              label: t('issues.col.priority'),
              kind: 'choice',
              options: ISSUE_PRIORITIES.map((p) => ({ value: p, label: t(PRIORITY_LABEL[p]) })),
            },
            { key: 'due', label: t('issues.col.due'), kind: 'date' },
          ]}
          initial={{ title: issue.title, description: issue.description ?? '', priority: normalPriority(issue.priority), due: issue.due_date ?? '' }}
          busy={busy}
          saveLabel={t('issues.save')}
          cancelLabel={t('issues.new.cancel')}
          onSave={(values) => void saveFields(values)}
          onCancel={() => setEditing(false)}
        />
      ) : (
        <>
          {issue.description && <p>{issue.description}</p>}
          {itemRights && (
            <Button variant="quiet" onClick={() => setEditing(true)}>
              {t('issues.edit')}
            </Button>
          )}
        </>
      )}
      <p className="vd-muted">
        {t(PRIORITY_LABEL[normalPriority(issue.priority)])} · {issue.due_date ?? t('issues.noDue')} · {memberName(members, issue.created_by)} ·{' '}
        {t('issues.page', { page: (issue.page_index ?? 0) + 1 })}
      </p>
      <div className="vd-issue-status">
        <StatusChip status={issue.status} />
        {issue.recheck_round > 0 && <span className="vd-recheck">{t('issues.recheckBadge', { n: issue.recheck_round })}</span>}
        {transitionsFrom(issue.status).map((transition) => (
          <Button
            key={transition.to}
            variant={transition.kind === 'advance' ? 'primary' : 'secondary'}
            disabled={!mayMove || busy}
            onClick={() => void move(transition.to)}
          >
            {t(transition.label)}
          </Button>
        ))}
      </div>
      <p>
        {t('issues.col.assignee')}: {memberName(members, issue.assignee) || t('issues.filter.unassigned')}
      </p>
      <div className="vd-issue-types">
        <StampChips stamps={stamps} value={issue.stamp_id} busy={busy} onChange={itemRights ? (stampId) => void saveFields({}, { stamp_id: stampId }) : null} />
        {can(role, 'manageIssues') && (
          <Button variant="quiet" onClick={() => setManagingTypes(true)}>
            {t('issues.types.manage')}
          </Button>
        )}
      </div>
      {managingTypes && (
        <InspectionTypesDialog
          client={client}
          projectId={issue.project_id}
          onChanged={() => setStampRound((n) => n + 1)}
          onClose={() => setManagingTypes(false)}
        />
      )}
      <h3>{t('issues.photos')}</h3>
      <IssuePhotos client={client} issueId={issue.id} projectId={issue.project_id} mayAdd={can(role, 'inspectIssues')} onError={setError} />
      {userId && (
        <>
          <h3>{t('issues.watchers')}</h3>
          <RecordWatchers
            watchers={watchers}
            members={members}
            userId={userId}
            manage={itemRights}
            busy={busy}
            onAdd={(id) => void act(() => addWatcher(client, record, id, userId))}
            onRemove={(id) => void act(() => removeWatcher(client, record, id))}
          />
          <h3>{t('issues.comments')}</h3>
          <RecordComments
            comments={comments}
            members={members}
            candidates={candidates}
            userId={userId}
            busy={busy}
            onSend={can(role, 'inspectIssues') ? (body) => act(() => addComment(client, record, body)) : null}
          />
        </>
      )}
      <h3>{t('issues.activity')}</h3>
      <ol className="vd-issue-activity">
        {activity.map((row) => (
          <li key={row.id}>
            <span>
              {memberName(members, row.actor)} · {activityText(t, row)}
            </span>{' '}
            <time className="vd-muted">{row.created_at.slice(0, 16).replace('T', ' ')}</time>
          </li>
        ))}
      </ol>
      <ExternalLinkPanel client={client} kind="issue" targetId={issue.id} canManage={can(role, 'manageIssues')} />
    </section>
  );
}
