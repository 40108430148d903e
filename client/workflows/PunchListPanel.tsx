// The editor's punch-list panel for the open drawing: the items of this sheet (or of the whole
// project), "핀 추가" to place a new item by clicking the sheet, and the detail of the chosen item.
import type { SupabaseClient } from '@supabase/supabase-js';
import { ClipboardCheck, MapPin, X } from 'lucide-react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { IconButton } from '../core/ui/IconButton';
import type { SheetPinsView } from '../editor/canvas/sheetPinsLink';
import { IssueDetail } from './IssueDetail';
import { normalPriority, normalStatus, PRIORITY_LABEL, type IssueRow } from './issueModel';
import { onSheet, type SheetScope } from './issuePins';
import { memberName } from './memberName';
import { StatusChip } from './StatusChip';

export type PanelScope = 'sheet' | 'all';

export interface PunchListPanelProps {
  client: SupabaseClient;
  view: SheetPinsView;
  role: Role;
  userId: string;
  members: readonly MemberSummary[];
  issues: readonly IssueRow[] | null;
  loadError: string | null;
  sheetScope: SheetScope;
  sheetLabel: string;
  scope: PanelScope;
  onScope(scope: PanelScope): void;
  selected: string | null;
  onSelect(id: string | null): void;
  /** Arms placement: the next click on the sheet opens the new-item form. */
  onAddPin(): void;
  onChanged(): void;
  onClose(): void;
}

export function PunchListPanel(props: PunchListPanelProps) {
  const { client, view, role, userId, members, issues, loadError, sheetScope, sheetLabel, scope, selected } = props;
  const t = useT();
  const mayPlace = can(role, 'manageIssues');
  const shown = (issues ?? []).filter((issue) => scope === 'all' || onSheet(issue, sheetScope));
  const current = issues?.find((issue) => issue.id === selected) ?? null;
  const label = (issue: IssueRow) => (onSheet(issue, sheetScope) ? sheetLabel : (issue.chain_id ?? '').slice(0, 8));

  const choose = (issue: IssueRow) => {
    props.onSelect(issue.id);
    if (onSheet(issue, sheetScope) && issue.pin_x !== null && issue.pin_y !== null) view.show(issue.page_index ?? 0, { x: issue.pin_x, y: issue.pin_y });
  };
  const addPin = mayPlace && (
    <Button variant={view.picking ? 'primary' : 'secondary'} icon={MapPin} onClick={props.onAddPin} aria-pressed={view.picking}>
      {view.picking ? t('issues.panel.picking') : t('issues.panel.addPin')}
    </Button>
  );

  return (
    <aside className="vd-punch-panel" aria-label={t('issues.panel.title')} data-testid="punch-list-panel">
      <header>
        <ClipboardCheck size={16} aria-hidden="true" />
        <strong>{t('issues.panel.title')}</strong>
        <span className="vd-muted">{t('issues.count', { n: shown.length })}</span>
        <IconButton icon={X} label={t('issues.panel.close')} onClick={props.onClose} />
      </header>
      {current ? (
        <IssueDetail
          client={client}
          issue={current}
          role={role}
          members={members}
          userId={userId}
          onBack={() => props.onSelect(null)}
          onChanged={props.onChanged}
        />
      ) : (
        <>
          <div className="vd-punch-tools" role="group" aria-label={t('issues.panel.title')}>
            {(['sheet', 'all'] as const).map((s) => (
              <Button key={s} variant={scope === s ? 'primary' : 'quiet'} aria-pressed={scope === s} onClick={() => props.onScope(s)}>
                {s === 'sheet' ? t('issues.panel.scopeSheet') : t('issues.panel.scopeAll')}
              </Button>
            ))}
            {addPin}
          </div>
          {!mayPlace && <p className="vd-muted">{t('issues.viewOnly')}</p>}
          {loadError && (
            <p role="alert" className="vd-issues-error">
              {loadError}
            </p>
          )}
          {issues === null && !loadError && <p className="vd-muted">{t('issues.loading')}</p>}
          {issues && shown.length === 0 && (
            <p className="vd-muted">{issues.length > 0 ? t('issues.noMatch') : scope === 'sheet' ? t('issues.panel.emptySheet') : t('issues.emptyProject')}</p>
          )}
          <ul className="vd-punch-list">
            {shown.map((issue) => (
              <li key={issue.id}>
                <button type="button" className="vd-punch-row" onClick={() => choose(issue)}>
                  <span className="vd-issue-number" data-status={normalStatus(issue.status)}>
                    #{issue.number}
                  </span>
                  <span className="vd-punch-title">{issue.title}</span>
                  <StatusChip status={issue.status} />
                  <span className="vd-punch-priority" data-emphasis={['high', 'urgent'].includes(normalPriority(issue.priority))}>
                    {t(PRIORITY_LABEL[normalPriority(issue.priority)])}
                  </span>
                  <span className="vd-muted">{[label(issue), memberName(members, issue.assignee), issue.due_date ?? ''].filter(Boolean).join(' · ')}</span>
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </aside>
  );
}
