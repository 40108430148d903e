// One inspection item: its status with the allowed transitions, its meta line and its activity.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useState } from 'react';
import { useT, type Translate } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { ExternalLinkPanel } from '../notify/ExternalLinkPanel';
import { memberName } from './memberName';
import { normalPriority, normalStatus, PRIORITY_LABEL, STATUS_LABEL, transitionsFrom, type ActivityRow, type IssueRow } from './issueModel';
import { IssueActionError, listIssueActivity, setIssueStatus } from './issueService';
import { StatusChip } from './StatusChip';

export interface IssueDetailProps {
  client: SupabaseClient;
  issue: IssueRow;
  role: Role;
  members: readonly MemberSummary[];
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

export function IssueDetail({ client, issue, role, members, onBack, onChanged }: IssueDetailProps) {
  const t = useT();
  const [activity, setActivity] = useState<ActivityRow[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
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
      {issue.description && <p>{issue.description}</p>}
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
