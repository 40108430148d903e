// One submittal: its fields (edited against the version shown), ball-in-court, the linked drawing,
// reviewers in their order with whose turn it is, the answers and the suggested disposition, the
// compile step, status moves, comments with mentions, activity, watchers, attachments, external
// links and the change-order panel with this submittal as its preset link.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useT, type Translate } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import type { MentionCandidate } from '../notify/mentions';
import { ExternalLinkPanel } from '../notify/ExternalLinkPanel';
import { ChangeOrdersPanel } from './ChangeOrdersPanel';
import { IssueActionError } from './issueService';
import { memberName } from './memberName';
import { RecordAttachments } from './RecordAttachments';
import { RecordComments } from './RecordComments';
import { changedFields, saveRecordFields, STALE_RECORD } from './recordFields';
import { RecordFieldsForm } from './RecordFieldsForm';
import { attachRecordFile, listAttachments, type RecordAttachment } from './recordFiles';
import { addComment, addWatcher, listComments, listWatchers, removeWatcher, type RecordComment } from './recordThread';
import { RecordWatchers } from './RecordWatchers';
import {
  currentTurn,
  DISPOSITIONS,
  dispositionKey,
  internalReviews,
  MANAGER_NEXT,
  nextSequence,
  normalSubmittalStatus,
  normalType,
  reviewProgress,
  STATUS_KEY,
  suggestedDisposition,
  SUBMITTAL_TYPES,
  turnState,
  TYPE_KEY,
  type ReviewRow,
  type SubmittalActivityRow,
  type SubmittalRow,
} from './submittalModel';
import {
  addReviewer,
  compileSubmittal,
  deleteSubmittal,
  listReviews,
  listSubmittalActivity,
  removeReviewer,
  setSubmittalBall,
  setSubmittalStatus,
  submitReview,
} from './submittalService';

export interface SubmittalDetailProps {
  client: SupabaseClient;
  item: SubmittalRow;
  projectName: string;
  role: Role;
  userId: string;
  members: readonly MemberSummary[];
  candidates: readonly MentionCandidate[];
  sheets: readonly { id: string; label: string }[];
  onBack(): void;
  onChanged(): void;
  onOpenSheet?(sheetId: string): void;
}

interface Thread {
  reviews: ReviewRow[];
  activity: SubmittalActivityRow[];
  comments: RecordComment[];
  watchers: string[];
  attachments: RecordAttachment[];
}

const EMPTY_THREAD: Thread = { reviews: [], activity: [], comments: [], watchers: [], attachments: [] };

function Section({ title, extra, children }: { title: string; extra?: ReactNode; children: ReactNode }) {
  return (
    <section className="vd-sub-section" aria-label={title}>
      <h3 className="vd-row">
        {title}
        {extra}
      </h3>
      {children}
    </section>
  );
}

export function Chip({ value, label }: { value: string; label: string }) {
  return (
    <span className="vd-sub-chip" data-value={value}>
      {label}
    </span>
  );
}

function dispositionLabel(t: Translate, value: string | null): string {
  const key = dispositionKey(value);
  return key ? t(key) : (value ?? '');
}

export function submittalActivityText(t: Translate, row: SubmittalActivityRow, members: readonly MemberSummary[]): string {
  const status = (v: string | null) => (v ? t(STATUS_KEY[normalSubmittalStatus(v)]) : '');
  switch (row.kind) {
    case 'created':
      return t('submittals.activity.created');
    case 'status':
      return row.from_val && row.to_val
        ? t('submittals.activity.status', { from: status(row.from_val), to: status(row.to_val) })
        : t('submittals.activity.statusBare');
    case 'ball':
      return t('submittals.activity.ball', { name: memberName(members, row.to_val) || t('submittals.filter.unassigned') });
    case 'reviewer':
      return row.to_val ? t('submittals.activity.reviewer', { name: memberName(members, row.to_val) }) : t('submittals.activity.reviewerBare');
    case 'reviewerRemoved':
      return t('submittals.activity.reviewerRemoved', { name: memberName(members, row.from_val) });
    case 'review':
      return row.to_val ? t('submittals.activity.review', { disposition: dispositionLabel(t, row.to_val) }) : t('submittals.activity.reviewBare');
    case 'disposition':
      return row.to_val ? t('submittals.activity.disposition', { disposition: dispositionLabel(t, row.to_val) }) : t('submittals.section.compile');
    case 'revised':
    case 'due':
    case 'reopened':
    case 'voided':
    case 'external':
      return t(`submittals.activity.${row.kind}`);
    default:
      return row.kind;
  }
}

export function SubmittalDetail(props: SubmittalDetailProps) {
  const { client, item, projectName, role, userId, members, candidates, sheets, onBack, onChanged } = props;
  const t = useT();
  const [thread, setThread] = useState<Thread>(EMPTY_THREAD);
  const [attempt, setAttempt] = useState(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [answers, setAnswers] = useState<Record<string, { response: string; note: string }>>({});
  const [compileChoice, setCompileChoice] = useState<string>('approved');
  const [newReviewer, setNewReviewer] = useState('');
  const [order, setOrder] = useState<number | null>(null);
  const [editing, setEditing] = useState(false);
  const status = normalSubmittalStatus(item.status);
  const manager = can(role, 'manageSubmittals');
  const collaborator = can(role, 'collaborateSubmittals');
  const editFields = manager || (collaborator && (item.created_by === userId || item.ball_in_court === userId));
  const record = { kind: 'submittal' as const, id: item.id, projectId: item.project_id };

  useEffect(() => {
    let wanted = true;
    const ref = { kind: 'submittal' as const, id: item.id, projectId: item.project_id };
    Promise.all([
      listReviews(client, item.id),
      listSubmittalActivity(client, item.id),
      listComments(client, ref),
      listWatchers(client, ref),
      listAttachments(client, ref),
    ]).then(
      ([reviews, activity, comments, watchers, attachments]) => wanted && setThread({ reviews, activity, comments, watchers, attachments }),
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, item.id, item.project_id, item.updated_at, attempt]);

  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => event.key === 'Escape' && !event.defaultPrevented && onBack();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onBack]);

  const run = useCallback(
    async (work: () => Promise<unknown>) => {
      setBusy(true);
      setError(null);
      let done = false;
      try {
        await work();
        done = true;
      } catch (failure) {
        setError(failure instanceof IssueActionError && failure.refusal === 'stale_status' ? t('submittals.conflict') : (failure as Error).message);
      } finally {
        setBusy(false);
        setAttempt((a) => a + 1);
        onChanged();
      }
      return done;
    },
    [onChanged, t],
  );

  const { reviews } = thread;
  const internal = internalReviews(reviews);
  const withdrawn = reviews.filter((r) => r.reviewer && r.withdrawn_at);
  const external = reviews.filter((r) => !r.reviewer);
  const progress = reviewProgress(reviews);
  const suggestion = suggestedDisposition(reviews);
  const turn = currentTurn(reviews);
  const candidatesForReview = members.filter((m) => m.status === 'active' && !internal.some((r) => r.reviewer === m.id));
  const sequence = order ?? nextSequence(reviews);
  const managerMoves = manager ? MANAGER_NEXT[status] : [];
  const mayResubmit = status === 'revise' && (collaborator || item.created_by === userId) && !managerMoves.includes('open');
  const sheet = sheets.find((s) => s.id === item.sheet_id) ?? null;

  const remove = async () => {
    const ok = await confirm({ title: t('submittals.delete'), message: t('submittals.deleteQuestion'), confirmLabel: t('submittals.delete'), danger: true });
    if (!ok) return;
    try {
      await deleteSubmittal(client, item.id);
      onChanged();
      onBack();
    } catch (failure) {
      setError((failure as Error).message);
    }
  };

  // A refused stale save closes the form: reopened, it starts from the stored copy, so the other change is
  // not written over with the old values.
  const saveFields = (draft: Record<string, string>) =>
    void run(async () => {
      try {
        const fields = changedFields(item, {
          title: draft.title?.trim() || item.title,
          submittal_type: draft.type ?? 'other',
          spec_section: draft.section?.trim() || null,
          discipline: draft.discipline?.trim() || null,
          due_date: draft.due || null,
        });
        await saveRecordFields(client, 'submittal_items', item.id, item.updated_at, fields);
      } catch (failure) {
        if (failure instanceof IssueActionError && failure.refusal === STALE_RECORD) setEditing(false);
        throw failure;
      }
    }).then((ok) => ok && setEditing(false));

  return (
    <section className="vd-issue-detail" aria-label={`#${item.number} ${item.title}`}>
      <Button variant="link" onClick={onBack}>
        {t('submittals.back')}
      </Button>
      <h2 className="vd-row">
        <Chip value={status} label={`#${item.number}`} /> {item.title}
        {item.revision > 0 && <span className="vd-muted">{`Rev.${item.revision}`}</span>}
        <Chip value={status} label={t(STATUS_KEY[status])} />
        {item.final_disposition && <Chip value={item.final_disposition} label={dispositionLabel(t, item.final_disposition)} />}
      </h2>
      {!collaborator && <p className="vd-muted">{t('submittals.readOnly')}</p>}
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}

      <Section title={t('submittals.section.type')}>
        {editing ? (
          <RecordFieldsForm
            fields={[
              { key: 'title', label: t('submittals.field.title'), kind: 'text' },
              { key: 'type', label: t('submittals.field.type'), kind: 'choice', options: SUBMITTAL_TYPES.map((v) => ({ value: v, label: t(TYPE_KEY[v]) })) },
              { key: 'section', label: t('submittals.field.section'), kind: 'text' },
              { key: 'discipline', label: t('submittals.field.discipline'), kind: 'text' },
              { key: 'due', label: t('submittals.field.due'), kind: 'date' },
            ]}
            initial={{
              title: item.title,
              type: normalType(item.submittal_type),
              section: item.spec_section ?? '',
              discipline: item.discipline ?? '',
              due: item.due_date ?? '',
            }}
            busy={busy}
            saveLabel={t('submittals.save')}
            cancelLabel={t('submittals.cancel')}
            onSave={saveFields}
            onCancel={() => setEditing(false)}
          />
        ) : (
          <>
            <p>
              {t(TYPE_KEY[normalType(item.submittal_type)])} · {t('submittals.field.section')}: {item.spec_section || t('submittals.none')}
              {item.discipline ? ` · ${t('submittals.field.discipline')}: ${item.discipline}` : ''} · {t('submittals.field.due')}: {item.due_date ?? '—'}
            </p>
            {editFields && (
              <Button variant="quiet" onClick={() => setEditing(true)}>
                {t('submittals.edit')}
              </Button>
            )}
          </>
        )}
      </Section>

      <Section title={t('submittals.section.ball')}>
        {manager ? (
          <select
            aria-label={t('submittals.section.ball')}
            value={item.ball_in_court ?? ''}
            disabled={busy}
            onChange={(e) => void run(() => setSubmittalBall(client, item.id, e.target.value || null))}
          >
            <option value="">{t('submittals.filter.unassigned')}</option>
            {members
              .filter((m) => m.status === 'active')
              .map((m) => (
                <option key={m.id} value={m.id}>
                  {m.name}
                </option>
              ))}
          </select>
        ) : (
          <p>{memberName(members, item.ball_in_court) || t('submittals.filter.unassigned')}</p>
        )}
      </Section>

      <Section title={t('submittals.section.sheet')}>
        {sheet ? (
          <p>
            {sheet.label}{' '}
            {props.onOpenSheet && (
              <Button variant="link" onClick={() => props.onOpenSheet?.(sheet.id)}>
                {t('submittals.openSheet')}
              </Button>
            )}
          </p>
        ) : (
          <p className="vd-muted">{t('submittals.noLinkedSheet')}</p>
        )}
      </Section>

      <Section
        title={t('submittals.section.reviewers')}
        extra={
          <>
            <span className="vd-badge vd-badge-neutral">{t('submittals.progress', { done: progress.done, total: progress.total })}</span>
            {suggestion && <Chip value={suggestion} label={t('submittals.suggests', { label: dispositionLabel(t, suggestion) })} />}
          </>
        }
      >
        <ol className="vd-sub-reviews">
          {internal.map((review) => {
            const draft = answers[review.id] ?? { response: 'approved', note: '' };
            const state = turnState(review, turn);
            // A reviewer answers in turn; a manager may answer any pending review for its reviewer.
            const mayAnswer =
              review.response === 'pending' && (manager || (review.reviewer === userId && state === 'current')) && (status === 'open' || status === 'inReview');
            return (
              <li key={review.id} data-turn={state}>
                <span className="vd-muted">{`${review.sequence_order}.`}</span>
                <strong>{memberName(members, review.reviewer)}</strong>
                {review.response === 'pending' ? (
                  <Chip value="pending" label={t('submittals.unanswered')} />
                ) : (
                  <Chip value={review.response} label={dispositionLabel(t, review.response)} />
                )}
                {state !== 'answered' && (
                  <span className={state === 'current' ? 'vd-badge vd-badge-accent' : 'vd-badge vd-badge-neutral'}>
                    {t(state === 'current' ? 'submittals.turn.current' : 'submittals.turn.waiting')}
                  </span>
                )}
                {review.comment && <span>{review.comment}</span>}
                {review.responded_at && (
                  <span className="vd-muted">{t('submittals.respondedAt', { time: review.responded_at.slice(0, 16).replace('T', ' ') })}</span>
                )}
                {manager && (
                  <Button variant="quiet" disabled={busy} onClick={() => void run(() => removeReviewer(client, review.id))}>
                    {t('submittals.removeReviewer')}
                  </Button>
                )}
                {mayAnswer && (
                  <span className="vd-row">
                    <select
                      aria-label={t('submittals.submitReview')}
                      value={draft.response}
                      onChange={(e) => setAnswers({ ...answers, [review.id]: { ...draft, response: e.target.value } })}
                    >
                      {DISPOSITIONS.map((d) => (
                        <option key={d} value={d}>
                          {dispositionLabel(t, d)}
                        </option>
                      ))}
                    </select>
                    <input
                      aria-label={t('submittals.reviewNote')}
                      placeholder={t('submittals.reviewNote')}
                      value={draft.note}
                      onChange={(e) => setAnswers({ ...answers, [review.id]: { ...draft, note: e.target.value } })}
                    />
                    <Button
                      variant="primary"
                      disabled={busy}
                      onClick={() =>
                        void run(async () => {
                          await submitReview(client, review.id, draft.response, draft.note.trim() || null);
                          setAnswers(({ [review.id]: _sent, ...rest }) => rest);
                        })
                      }
                    >
                      {t('submittals.submitReview')}
                    </Button>
                  </span>
                )}
              </li>
            );
          })}
          {withdrawn.map((review) => (
            <li key={review.id} className="vd-sub-withdrawn">
              <strong>{memberName(members, review.reviewer)}</strong> <Chip value={review.response} label={dispositionLabel(t, review.response)} />{' '}
              {t('submittals.withdrawn')}
            </li>
          ))}
        </ol>
        {manager && status !== 'closed' && status !== 'void' && (
          <div className="vd-row">
            <select aria-label={t('submittals.assignReviewer')} value={newReviewer} onChange={(e) => setNewReviewer(e.target.value)}>
              <option value="">{t('submittals.assignReviewer')}</option>
              {candidatesForReview.map((m) => (
                <option key={m.id} value={m.id}>
                  {m.name}
                </option>
              ))}
            </select>
            <label className="vd-row">
              {t('submittals.reviewOrder')}
              <input type="number" min={0} max={1000} value={sequence} onChange={(e) => setOrder(Math.max(0, Math.trunc(Number(e.target.value) || 0)))} />
            </label>
            <Button
              disabled={busy || !newReviewer}
              onClick={() =>
                void run(async () => {
                  await addReviewer(client, item.id, newReviewer, sequence);
                  setNewReviewer('');
                  setOrder(null);
                })
              }
            >
              {t('submittals.assignReviewer')}
            </Button>
          </div>
        )}
        <h4>{t('submittals.external')}</h4>
        <ul className="vd-sub-reviews">
          {external.map((review) => (
            <li key={review.id}>
              <Chip value="pending" label={t('submittals.externalChip')} />
              <span>{review.ext_email ?? t('submittals.none')}</span>
              {review.response !== 'pending' && <Chip value={review.response} label={dispositionLabel(t, review.response)} />}
              {review.comment && <span>{review.comment}</span>}
              {review.responded_at && <span className="vd-muted">{review.responded_at.slice(0, 16).replace('T', ' ')}</span>}
            </li>
          ))}
        </ul>
      </Section>

      {manager && status === 'inReview' && (
        <Section title={t('submittals.section.compile')}>
          <p className="vd-muted">{t('submittals.compileHint')}</p>
          <div className="vd-row">
            <select aria-label={t('submittals.section.compile')} value={compileChoice} onChange={(e) => setCompileChoice(e.target.value)}>
              {DISPOSITIONS.map((d) => (
                <option key={d} value={d}>
                  {dispositionLabel(t, d)}
                </option>
              ))}
            </select>
            <Button variant="primary" disabled={busy} onClick={() => void run(() => compileSubmittal(client, item.id, compileChoice))}>
              {t('submittals.compile')}
            </Button>
          </div>
        </Section>
      )}

      {(managerMoves.length > 0 || mayResubmit) && (
        <Section title={t('submittals.section.status')}>
          <div className="vd-row">
            {managerMoves.map((to) => (
              <Button key={to} disabled={busy} onClick={() => void run(() => setSubmittalStatus(client, item.id, to, status))}>
                {to === 'open' && status === 'revise' ? t('submittals.resubmit') : t(STATUS_KEY[to])}
              </Button>
            ))}
            {mayResubmit && (
              <Button variant="primary" disabled={busy} onClick={() => void run(() => setSubmittalStatus(client, item.id, 'open', status))}>
                {t('submittals.resubmit')}
              </Button>
            )}
          </div>
        </Section>
      )}

      <Section title={t('submittals.section.comments')}>
        <RecordComments
          comments={thread.comments}
          members={members}
          candidates={candidates}
          userId={userId}
          busy={busy}
          onSend={collaborator ? (body) => run(() => addComment(client, record, body)) : null}
        />
      </Section>

      <Section title={t('submittals.activity')}>
        <ol className="vd-issue-activity">
          {thread.activity.map((row) => (
            <li key={row.id}>
              {(row.actor ? memberName(members, row.actor) : t('submittals.activity.outsider')) + ' · ' + submittalActivityText(t, row, members)}{' '}
              <time className="vd-muted">{row.created_at.slice(0, 16).replace('T', ' ')}</time>
            </li>
          ))}
        </ol>
      </Section>

      <Section title={t('submittals.section.watchers')}>
        <RecordWatchers
          watchers={thread.watchers}
          members={members}
          userId={userId}
          manage={manager}
          busy={busy}
          onAdd={(id) => void run(() => addWatcher(client, record, id, userId))}
          onRemove={(id) => void run(() => removeWatcher(client, record, id))}
        />
      </Section>

      <Section title={t('submittals.section.attachments')}>
        <RecordAttachments
          client={client}
          attachments={thread.attachments}
          busy={busy}
          onError={setError}
          onAttach={collaborator ? (file) => void run(() => attachRecordFile(client, record, file)) : null}
        />
      </Section>

      <ExternalLinkPanel client={client} kind="submittal" targetId={item.id} canManage={manager} />
      <ChangeOrdersPanel
        client={client}
        projectId={item.project_id}
        projectName={projectName}
        role={role}
        preset={{ linked_type: 'submittal', linked_id: item.id, label: `#${item.number}` }}
      />
      {can(role, 'deleteSubmittals') && (
        <Button variant="danger" onClick={() => void remove()}>
          {t('submittals.delete')}
        </Button>
      )}
    </section>
  );
}
