// One RFI in a side drawer: question, official answer, ball-in-court, linked drawing, bridge to an
// inspection item, status buttons, comments, activity, watchers, attachments and deletion. Every
// successful action reloads the list and the drawer's thread.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Check, X } from 'lucide-react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import { IconButton } from '../core/ui/IconButton';
import { Select } from '../core/ui/Select';
import type { MentionCandidate } from '../notify/mentions';
import { RecordAttachments } from './RecordAttachments';
import { RecordComments } from './RecordComments';
import { attachRecordFile } from './recordFiles';
import { RecordWatchers } from './RecordWatchers';
import { addComment, addWatcher, removeWatcher } from './recordThread';
import type { IssueRow } from './issueModel';
import { memberName } from './memberName';
import { sheetChoiceLabel, type SheetChoice } from './NewRfiDialog';
import {
  bridgeState,
  mayAnswer,
  nextRfiStatuses,
  normalRfiPriority,
  normalRfiStatus,
  RFI_PRIORITIES,
  RFI_PRIORITY_LABEL,
  RFI_STATUS_LABEL,
  rfiActivityText,
  shownDate,
  type RfiPriority,
  type RfiRow,
} from './rfiModel';
import { answerRfi, bridgeRfiToIssue, deleteRfi, loadRfiThread, setRfiBall, setRfiStatus, updateRfi, type RfiThread } from './rfiService';
import { RfiChip } from './RfiChip';

export interface RfiDrawerProps {
  client: SupabaseClient;
  rfi: RfiRow;
  role: Role;
  userId: string;
  members: readonly MemberSummary[];
  candidates: readonly MentionCandidate[];
  sheets: readonly SheetChoice[];
  /** The project's items, freshly loaded (null while loading), for the bridge. */
  issues: readonly IssueRow[] | null;
  onClose(): void;
  /** Something changed: the list (and the items) read again. */
  onChanged(): void;
  onOpenSheet?(sheetId: string): void;
  onOpenIssue?(issueId: string): void;
}

const EMPTY_THREAD: RfiThread = { comments: [], activity: [], watchers: [], attachments: [] };

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="vd-rfi-section" aria-label={title}>
      <h3>{title}</h3>
      {children}
    </section>
  );
}

export function RfiDrawer(props: RfiDrawerProps) {
  const { client, rfi, role, userId, members, candidates, sheets, issues, onClose, onChanged } = props;
  const t = useT();
  const [thread, setThread] = useState<RfiThread>(EMPTY_THREAD);
  const [attempt, setAttempt] = useState(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const [answer, setAnswer] = useState('');
  const [editing, setEditing] = useState<{ subject: string; question: string; discipline: string; due: string; priority: RfiPriority } | null>(null);
  const [bridgedNumber, setBridgedNumber] = useState<number | null>(null);

  const status = normalRfiStatus(rfi.status);
  const manage = can(role, 'manageRfis');
  const collaborate = can(role, 'answerRfis');
  const editFields = manage || (collaborate && (rfi.created_by === userId || rfi.ball_in_court === userId));
  const active = members.filter((m) => m.status === 'active');
  const name = (id: string | null) => memberName(members, id) || t('rfis.unassigned');

  useEffect(() => {
    let wanted = true;
    loadRfiThread(client, rfi.id).then(
      (loaded) => wanted && setThread(loaded),
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, rfi.id, rfi.updated_at, attempt]);

  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => event.key === 'Escape' && !event.defaultPrevented && onClose();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const run = useCallback(
    async (action: () => Promise<unknown>, conflictAware = false) => {
      setBusy(true);
      setError(null);
      setNote(null);
      try {
        await action();
        onChanged();
        setAttempt((a) => a + 1);
        return true;
      } catch (failure) {
        const message = (failure as Error).message;
        setError(conflictAware && message.startsWith('conflict') ? t('rfis.conflict') : message);
        return false;
      } finally {
        setBusy(false);
      }
    },
    [onChanged, t],
  );

  const sheet = sheets.find((s) => s.id === rfi.sheet_id) ?? null;
  const bridge = bridgeState(rfi, manage, issues);
  const linkedNumber = bridge.linked?.number ?? bridgedNumber;
  const record = { kind: 'rfi' as const, id: rfi.id, projectId: rfi.project_id };

  return (
    <aside className="vd-rfi-drawer" aria-label={`RFI #${rfi.number} ${rfi.subject}`}>
      <header className="vd-rfi-drawer-head">
        <span className="vd-rfi-number" data-status={status}>
          #{rfi.number}
        </span>
        <h2>{rfi.subject}</h2>
        <span className="vd-rfi-priority" data-priority={normalRfiPriority(rfi.priority)}>
          {t(RFI_PRIORITY_LABEL[normalRfiPriority(rfi.priority)])}
        </span>
        <RfiChip status={rfi.status} />
        <IconButton icon={X} label={t('rfis.close')} onClick={onClose} />
      </header>
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}
      {note && <p role="status">{note}</p>}
      {!collaborate && <p className="vd-muted">{t('rfis.readOnly')}</p>}

      <Section title={t('rfis.section.question')}>
        {editing ? (
          <form
            className="vd-rfi-form"
            onSubmit={(event) => {
              event.preventDefault();
              void run(() =>
                updateRfi(client, rfi.id, {
                  subject: editing.subject.trim() || rfi.subject,
                  question: editing.question.trim(),
                  discipline: editing.discipline.trim() || null,
                  due_date: editing.due || null,
                  priority: editing.priority,
                }),
              ).then((ok) => ok && setEditing(null));
            }}
          >
            <label>
              {t('rfis.field.subject')}
              <input value={editing.subject} maxLength={200} onChange={(e) => setEditing({ ...editing, subject: e.target.value })} />
            </label>
            <label>
              {t('rfis.field.question')}
              <textarea rows={4} value={editing.question} onChange={(e) => setEditing({ ...editing, question: e.target.value })} />
            </label>
            <label>
              {t('rfis.field.discipline')}
              <input value={editing.discipline} onChange={(e) => setEditing({ ...editing, discipline: e.target.value })} />
            </label>
            <label>
              {t('rfis.field.due')}
              <input type="date" value={editing.due} onChange={(e) => setEditing({ ...editing, due: e.target.value })} />
            </label>
            <Select
              label={t('rfis.field.priority')}
              value={editing.priority}
              options={RFI_PRIORITIES.map((p) => ({ value: p, label: t(RFI_PRIORITY_LABEL[p]) }))}
              onChange={(priority) => setEditing({ ...editing, priority })}
            />
            <div className="vd-modal-actions">
              <Button onClick={() => setEditing(null)}>{t('rfis.cancel')}</Button>
              <Button type="submit" variant="primary" disabled={busy}>
                {t('rfis.save')}
              </Button>
            </div>
          </form>
        ) : (
          <>
            <p className="vd-rfi-question">{rfi.question?.trim() || '—'}</p>
            <p className="vd-muted">
              {t('rfis.disciplineLine', { value: rfi.discipline || t('rfis.none') })} · {t('rfis.dueLine', { value: rfi.due_date || t('rfis.none') })}
            </p>
            {editFields && (
              <Button
                variant="quiet"
                onClick={() =>
                  setEditing({
                    subject: rfi.subject,
                    question: rfi.question ?? '',
                    discipline: rfi.discipline ?? '',
                    due: rfi.due_date ?? '',
                    priority: normalRfiPriority(rfi.priority),
                  })
                }
              >
                {t('rfis.edit')}
              </Button>
            )}
          </>
        )}
      </Section>

      <Section title={t('rfis.section.answer')}>
        {rfi.answer ? (
          <>
            <p className="vd-rfi-answer">{rfi.answer}</p>
            <p className="vd-muted">{t('rfis.answeredBy', { name: name(rfi.answered_by), date: shownDate(rfi.answered_at) })}</p>
          </>
        ) : (
          <p className="vd-muted">{t('rfis.noAnswer')}</p>
        )}
        {collaborate && mayAnswer(rfi.status) && (
          <div className="vd-rfi-composer">
            <textarea
              rows={3}
              aria-label={t('rfis.section.answer')}
              placeholder={t('rfis.answerPlaceholder')}
              value={answer}
              onChange={(e) => setAnswer(e.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && answer.trim()) {
                  event.preventDefault();
                  void run(() => answerRfi(client, rfi.id, answer.trim())).then((ok) => ok && setAnswer(''));
                }
              }}
            />
            <Button
              variant="primary"
              disabled={busy || !answer.trim()}
              onClick={() => void run(() => answerRfi(client, rfi.id, answer.trim())).then((ok) => ok && setAnswer(''))}
            >
              {t('rfis.submitAnswer')}
            </Button>
          </div>
        )}
      </Section>

      <Section title={t('rfis.section.ball')}>
        {manage ? (
          <Select
            label={t('rfis.section.ball')}
            value={rfi.ball_in_court ?? 'none'}
            disabled={busy}
            options={[{ value: 'none', label: t('rfis.unassigned') }, ...active.map((m) => ({ value: m.id, label: m.name || m.id.slice(0, 8) }))]}
            onChange={(ball) => void run(() => setRfiBall(client, rfi.id, ball === 'none' ? null : ball))}
          />
        ) : (
          <p>{name(rfi.ball_in_court)}</p>
        )}
      </Section>

      <Section title={t('rfis.section.sheet')}>
        {sheet ? (
          <p>
            {sheetChoiceLabel(sheet)}{' '}
            {props.onOpenSheet && (
              <Button variant="link" onClick={() => props.onOpenSheet?.(sheet.id)}>
                {t('rfis.openSheet')}
              </Button>
            )}
          </p>
        ) : (
          <p className="vd-muted">{t('rfis.noSheet')}</p>
        )}
      </Section>

      <Section title={t('rfis.section.bridge')}>
        {linkedNumber !== null ? (
          <p>
            {t('rfis.bridged', { n: linkedNumber })}{' '}
            {bridge.linked && props.onOpenIssue && (
              <Button variant="link" onClick={() => bridge.linked && props.onOpenIssue?.(bridge.linked.id)}>
                {t('rfis.openIssue')}
              </Button>
            )}
          </p>
        ) : (
          <>
            <p className="vd-muted">{t('rfis.bridgeIntro')}</p>
            <p>{t('rfis.bridgeRequirements')}</p>
            <ul className="vd-rfi-requirements">
              {(['answered', 'manage', 'pinned'] as const).map((key) => (
                <li key={key} data-met={bridge.requirements[key]}>
                  {bridge.requirements[key] ? <Check size={14} aria-hidden="true" /> : <X size={14} aria-hidden="true" />} {t(`rfis.bridge.${key}`)}
                </li>
              ))}
            </ul>
            {bridge.blocked && <p className="vd-muted">{t('rfis.bridgeBlocked')}</p>}
            <Button
              variant="primary"
              disabled={!bridge.enabled || busy}
              onClick={() => {
                let made = 0;
                void run(async () => {
                  made = (await bridgeRfiToIssue(client, rfi, normalRfiPriority(rfi.priority))).number;
                  setBridgedNumber(made);
                }).then((ok) => ok && setNote(t('rfis.bridgeDone', { n: made })));
              }}
            >
              {t('rfis.bridgeButton')}
            </Button>
          </>
        )}
      </Section>

      {manage && nextRfiStatuses(rfi.status).length > 0 && (
        <Section title={t('rfis.section.status')}>
          <div className="vd-issue-status">
            {nextRfiStatuses(rfi.status).map((to) => (
              <Button key={to} disabled={busy} onClick={() => void run(() => setRfiStatus(client, rfi.id, to, status), true)}>
                {t(RFI_STATUS_LABEL[to])}
              </Button>
            ))}
          </div>
        </Section>
      )}

      <Section title={t('rfis.section.comments')}>
        <RecordComments
          comments={thread.comments}
          members={members}
          candidates={candidates}
          userId={userId}
          busy={busy}
          onSend={collaborate ? (body) => run(() => addComment(client, record, body)) : null}
        />
      </Section>

      <Section title={t('rfis.section.activity')}>
        <ol className="vd-issue-activity">
          {thread.activity.map((row) => (
            <li key={row.id}>
              <span>
                {name(row.actor)} · {rfiActivityText(t, row, (id) => name(id))}
              </span>{' '}
              <time className="vd-muted">{row.created_at.slice(0, 16).replace('T', ' ')}</time>
            </li>
          ))}
        </ol>
      </Section>

      <Section title={t('rfis.section.watchers')}>
        <RecordWatchers
          watchers={thread.watchers}
          members={members}
          userId={userId}
          manage={manage}
          busy={busy}
          onAdd={(id) => void run(() => addWatcher(client, record, id, userId))}
          onRemove={(id) => void run(() => removeWatcher(client, record, id))}
        />
      </Section>

      <Section title={t('rfis.section.attachments')}>
        <RecordAttachments
          client={client}
          attachments={thread.attachments}
          busy={busy}
          onError={setError}
          onAttach={collaborate ? (file) => void run(() => attachRecordFile(client, record, file)) : null}
        />
      </Section>

      {can(role, 'deleteRfis') && (
        <Button
          variant="danger"
          disabled={busy}
          onClick={() =>
            void confirm({ title: t('rfis.delete'), message: t('rfis.deleteConfirm'), danger: true, confirmLabel: t('rfis.delete') }).then(
              (ok) => ok && void run(() => deleteRfi(client, rfi.id)).then((done) => done && onClose()),
            )
          }
        >
          {t('rfis.delete')}
        </Button>
      )}
    </aside>
  );
}
