// "결재선 (전자결재)": the sheet's approval line as the server keeps it (Korean whatever the
// interface language). One cell per step with its role, signer, stamp and time; the signer whose
// turn it is approves or rejects; the line's creator resets it; a member who may review sets up a
// new line from the project's members; once the line has ended its result is stamped on the
// selected markups. Other members' signatures arrive through the sheet's line feed.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Plus, Trash2, X } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { koreanText as k } from '../../core/i18n/i18n';
import { can } from '../../core/projects/capabilities';
import type { MemberSummary, Role } from '../../core/projects/projectSummary';
import { Button } from '../../core/ui/Button';
import { IconButton } from '../../core/ui/IconButton';
import type { ReviewStatus } from '../../editor/annotations/annotation';
import type { EditorPanelView } from '../../editor/chrome/editorPanelLink';
import { useFloatingPanel } from '../../editor/chrome/useFloatingPanel';
import '../../editor/chrome/floatingPanels.css';
import { checkedPlan, currentStep, isMyTurn, lineReview, rejectedStep, signedTime, type ApprovalLine, type ApprovalStep, type StepPlan } from './approvalModel';
import { applyApprovalReview, createApprovalLine, followApprovalLines, loadApprovalLine, resetApprovalLine, signApprovalStep } from './approvalService';
import './approval.css';

const START = { x: 72, y: 72 };

export interface ApprovalPanelProps {
  client: SupabaseClient;
  sheetId: string;
  userId: string;
  role: Role;
  members: readonly MemberSummary[];
  view: EditorPanelView;
  onClose(): void;
}

const DEFAULT_ROLES = ['approval.role.write', 'approval.role.check', 'approval.role.approve'] as const;

function defaultPlan(userId: string): StepPlan[] {
  return DEFAULT_ROLES.map((key, index) => ({ role: k(key), assignee: index === 0 ? userId : '' }));
}

export function ApprovalPanel({ client, sheetId, userId, role, members, view, onClose }: ApprovalPanelProps) {
  const { at, headerProps } = useFloatingPanel(START);
  const [line, setLine] = useState<ApprovalLine | null | undefined>(undefined);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [plan, setPlan] = useState<StepPlan[] | null>(null);
  const [title, setTitle] = useState('');
  const [comment, setComment] = useState('');
  const [rejecting, setRejecting] = useState(false);
  const [reason, setReason] = useState('');
  const [attempt, setAttempt] = useState(0);
  const reload = useCallback(() => setAttempt((n) => n + 1), []);

  useEffect(() => {
    let wanted = true;
    loadApprovalLine(client, sheetId, k('approval.loadFailed')).then(
      (found) => {
        if (!wanted) return;
        setLine(found);
      },
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, sheetId, attempt]);

  useEffect(() => {
    let stop: (() => void) | null = null;
    let wanted = true;
    followApprovalLines(client, sheetId, reload).then(
      (stopFeed) => {
        if (wanted) stop = stopFeed;
        else stopFeed();
      },
      (failure: Error) => diagnostics().warn('approval', 'approval line feed subscription failed', { error: failure.message }),
    );
    return () => {
      wanted = false;
      stop?.();
    };
  }, [client, sheetId, reload]);

  // A stamp carries the signer's own name; the labels call the user "나".
  const stampOf = (id: string) => members.find((m) => m.id === id)?.name || id.slice(0, 8);
  const nameOf = (id: string) => (id === userId ? k('approval.me') : stampOf(id));
  const signers = members.filter((m) => m.status === 'active');
  const mayCreate = can(role, 'reviewMarkups');

  // Every action shows the server's answer: the new line, or its refusal with the line read again
  // (another member may have signed or reset it meanwhile).
  const run = async (work: () => Promise<ApprovalLine | null | void>) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      const next = await work();
      if (next !== undefined) setLine(next);
    } catch (failure) {
      setError((failure as Error).message || k('approval.actionFailed'));
      reload();
    } finally {
      setBusy(false);
    }
  };

  const create = () => {
    if (!plan) return;
    const checked = checkedPlan(plan);
    if ('missing' in checked) {
      setError(k(`approval.missing.${checked.missing}`));
      return;
    }
    void run(async () => {
      const created = await createApprovalLine(client, sheetId, title.trim() || k('approval.defaultTitle'), checked.steps, k('approval.actionFailed'));
      setPlan(null);
      return created;
    });
  };

  const sign = (step: ApprovalStep, approve: boolean) => {
    if (!line) return;
    if (!approve && !reason.trim()) {
      setError(k('approval.reasonRequired'));
      return;
    }
    void run(async () => {
      const signed = await signApprovalStep(client, line.id, step.order, approve, approve ? comment : reason, k('approval.actionFailed'));
      setComment('');
      setReason('');
      setRejecting(false);
      return signed;
    });
  };

  const stamp = (ended: ApprovalLine) => {
    const ids = view.selection;
    if (ids.length === 0) {
      setError(k('approval.selectFirst'));
      return;
    }
    void run(async () => {
      const { changed, statuses } = await applyApprovalReview(client, ended, ids, k('approval.actionFailed'));
      view.reviewChanged(new Map([...statuses].map(([id, status]) => [id, status as ReviewStatus])));
      view.setStatus(changed > 0 ? k('approval.applied', { n: changed }) : k('approval.appliedNone'));
    });
  };

  const turn = line ? currentStep(line) : null;
  const rejected = line ? rejectedStep(line) : null;
  const review = line ? lineReview(line) : null;

  return (
    <aside className="vd-float-panel vd-approval" style={{ left: at.x, top: at.y }} aria-label={k('approval.title')} data-testid="approval-panel">
      <header {...headerProps}>
        <strong>{k('approval.title')}</strong>
        <IconButton icon={X} label={k('approval.close')} className="vd-float-close" onPointerDown={(e) => e.stopPropagation()} onClick={onClose} />
      </header>
      <div className="vd-approval-body">
        {error && (
          <p role="alert" className="vd-approval-error">
            {error}
          </p>
        )}
        {line === undefined && !error && <p className="vd-muted">{k('approval.loading')}</p>}
        {line === null && !plan && <p className="vd-muted">{k('approval.none')}</p>}

        {line && !plan && (
          <>
            <h4 className="vd-approval-title">{line.title}</h4>
            <ol className="vd-approval-steps" aria-label={k('approval.stepsLabel')}>
              {line.steps.map((step) => (
                <li key={step.order} className="vd-approval-step" data-status={step.status} aria-current={turn?.order === step.order ? 'step' : undefined}>
                  <span className="vd-approval-role">{step.role}</span>
                  <span className="vd-approval-mark">
                    {step.status === 'approved' && <span className="vd-approval-stamp">{stampOf(step.assignee)}</span>}
                    {step.status === 'rejected' && <span className="vd-approval-stamp vd-approval-stamp-rejected">{k('approval.rejectedStamp')}</span>}
                    {step.status === 'skipped' && k('approval.skipped')}
                  </span>
                  <span className="vd-approval-signer">{nameOf(step.assignee)}</span>
                  <time className="vd-approval-time">{step.signedAt ? signedTime(step.signedAt) : ''}</time>
                </li>
              ))}
            </ol>
            {line.status === 'approved' && <p className="vd-approval-banner vd-approval-banner-approved">{k('approval.approvedBanner')}</p>}
            {rejected && (
              <div className="vd-approval-banner vd-approval-banner-rejected">
                <strong>{k('approval.rejectedBanner')}</strong>
                <span>{k('approval.rejectedBy', { role: rejected.role, assignee: nameOf(rejected.assignee) })}</span>
                {rejected.comment && <span>{k('approval.reason', { reason: rejected.comment })}</span>}
              </div>
            )}
            {turn && <p className="vd-approval-turn">{k('approval.turn', { role: turn.role, assignee: nameOf(turn.assignee) })}</p>}
            {turn && isMyTurn(line, userId) && !rejecting && (
              <div className="vd-approval-actions">
                <input
                  aria-label={k('approval.comment')}
                  placeholder={k('approval.comment')}
                  value={comment}
                  disabled={busy}
                  onChange={(e) => setComment(e.target.value)}
                />
                <Button variant="primary" disabled={busy} onClick={() => sign(turn, true)}>
                  {busy ? k('approval.signing') : k('approval.approve')}
                </Button>
                <Button variant="danger" disabled={busy} onClick={() => setRejecting(true)}>
                  {k('approval.reject')}
                </Button>
              </div>
            )}
            {turn && rejecting && (
              <div className="vd-approval-reject" role="group" aria-label={k('approval.rejectTitle')}>
                <strong>{k('approval.rejectTitle')}</strong>
                <textarea
                  aria-label={k('approval.rejectTitle')}
                  placeholder={k('approval.rejectPlaceholder')}
                  value={reason}
                  autoFocus
                  onChange={(e) => setReason(e.target.value)}
                />
                <div className="vd-approval-actions">
                  <Button variant="danger" disabled={busy} onClick={() => sign(turn, false)}>
                    {k('approval.rejectConfirm')}
                  </Button>
                  <Button
                    variant="quiet"
                    onClick={() => {
                      setRejecting(false);
                      setReason('');
                    }}
                  >
                    {k('approval.cancel')}
                  </Button>
                </div>
              </div>
            )}
            {review && (
              <div className="vd-approval-review">
                <strong>{k('approval.reviewBox')}</strong>
                <p className="vd-muted">{k('approval.reviewHint')}</p>
                <Button variant={review === 'approved' ? 'primary' : 'danger'} disabled={busy} onClick={() => stamp(line)}>
                  {k(review === 'approved' ? 'approval.applyApproved' : 'approval.applyRejected', { n: view.selection.length })}
                </Button>
              </div>
            )}
          </>
        )}

        {plan && (
          <form
            className="vd-approval-setup"
            onSubmit={(e) => {
              e.preventDefault();
              create();
            }}
          >
            <input
              aria-label={k('approval.titleLabel')}
              placeholder={k('approval.defaultTitle')}
              value={title}
              maxLength={200}
              onChange={(e) => setTitle(e.target.value)}
            />
            <ol className="vd-approval-plan">
              {plan.map((step, index) => (
                <li key={index}>
                  <input
                    aria-label={k('approval.stepRole', { n: index + 1 })}
                    value={step.role}
                    maxLength={200}
                    onChange={(e) => setPlan(plan.map((s, i) => (i === index ? { ...s, role: e.target.value } : s)))}
                  />
                  <select
                    aria-label={k('approval.stepSigner', { n: index + 1 })}
                    value={step.assignee}
                    onChange={(e) => setPlan(plan.map((s, i) => (i === index ? { ...s, assignee: e.target.value } : s)))}
                  >
                    <option value="">{k('approval.pickSigner')}</option>
                    {signers.map((member) => (
                      <option key={member.id} value={member.id}>
                        {nameOf(member.id)}
                      </option>
                    ))}
                  </select>
                  <IconButton
                    icon={Trash2}
                    label={k('approval.removeStep', { n: index + 1 })}
                    disabled={plan.length <= 1}
                    onClick={() => setPlan(plan.filter((_, i) => i !== index))}
                  />
                </li>
              ))}
            </ol>
            <Button variant="quiet" icon={Plus} disabled={plan.length >= 10} onClick={() => setPlan([...plan, { role: '', assignee: '' }])}>
              {k('approval.addStep')}
            </Button>
            <div className="vd-approval-actions">
              <Button type="submit" variant="primary" disabled={busy}>
                {busy ? k('approval.creating') : k('approval.create')}
              </Button>
              <Button
                variant="quiet"
                onClick={() => {
                  setPlan(null);
                  setError(null);
                }}
              >
                {k('approval.cancel')}
              </Button>
            </div>
          </form>
        )}
      </div>
      {!plan && line !== undefined && (
        <footer className="vd-approval-footer">
          {line && line.createdBy === userId && (
            <Button disabled={busy} onClick={() => void run(() => resetApprovalLine(client, line.id, k('approval.actionFailed')))}>
              {k('approval.reset')}
            </Button>
          )}
          {mayCreate && (
            <Button
              variant={line ? 'quiet' : 'primary'}
              onClick={() => {
                setError(null);
                setTitle('');
                setPlan(defaultPlan(userId));
              }}
            >
              {line ? k('approval.setupNew') : k('approval.setup')}
            </Button>
          )}
        </footer>
      )}
    </aside>
  );
}
