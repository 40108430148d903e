// The public page of an external response link ("/external/<token>"), shown instead of the
// application and without an account: the item, and the one answer the link allows.
import type { SupabaseClient } from '@supabase/supabase-js';
import { AlertTriangle, Check, Moon, Paperclip, Sun } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useT, type Lang, type Translate } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';
import type { Theme } from '../core/prefs/shellPrefs';
import { Button } from '../core/ui/Button';
import { LangSwitch } from '../core/ui/LangSwitch';
import { normalSubmittalStatus, normalType, STATUS_KEY, TYPE_KEY } from './submittalModel';
import {
  ACCEPTED_TYPES,
  attachThroughLink,
  redeemExternalLink,
  respondThroughLink,
  viewKind,
  type LinkTargetKind,
  type TargetView,
} from '../notify/externalLinks';
import './externalPage.css';

export interface ExternalResponsePageProps {
  client: SupabaseClient | null;
  token: string;
  lang: Lang;
  theme: Theme;
  onLangChange(lang: Lang): void;
  onThemeChange(theme: Theme): void;
}

const RFI_STATUSES = ['draft', 'open', 'inReview', 'answered', 'closed', 'void'] as const;
const ISSUE_STATUSES = ['open', 'inProgress', 'ready', 'closed'] as const;
const PRIORITY_KEY: Record<string, TextKey> = {
  low: 'issues.priority.low',
  normal: 'issues.priority.normal',
  high: 'issues.priority.high',
  urgent: 'issues.priority.urgent',
};
const OUTCOMES = ['approved', 'approvedAsNoted', 'reviseResubmit', 'rejected'] as const;

/** Resolves once the page is shown: a prerendering or hidden tab does not open the link. */
function whenVisible(): Promise<void> {
  if (document.visibilityState === 'visible') return Promise.resolve();
  return new Promise((resolve) => {
    const seen = () => {
      if (document.visibilityState !== 'visible') return;
      document.removeEventListener('visibilitychange', seen);
      resolve();
    };
    document.addEventListener('visibilitychange', seen);
  });
}

export function ExternalResponsePage({ client, token, lang, theme, onLangChange, onThemeChange }: ExternalResponsePageProps) {
  const t = useT();
  const [view, setView] = useState<TargetView | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let wanted = true;
    if (!client) {
      setFailed(true);
      return;
    }
    void whenVisible()
      .then(() => redeemExternalLink(client, token))
      .then(
        (opened) => wanted && setView(opened),
        () => wanted && setFailed(true),
      );
    return () => {
      wanted = false;
    };
  }, [client, token]);

  let body: ReactNode;
  if (failed) {
    body = (
      <div className="vd-share-card" role="alert">
        <AlertTriangle size={32} aria-hidden="true" />
        <h1>{t('external.invalid')}</h1>
        <p>{t('external.askSender')}</p>
      </div>
    );
  } else if (!view || !client) {
    body = <p className="vd-muted">{t('external.checking')}</p>;
  } else {
    body = <TargetCard client={client} token={token} view={view} onView={setView} />;
  }

  return (
    <main className="vd-link-page vd-external" data-link-page="external">
      <header className="vd-external-head">
        <strong className="vd-external-mark">{t('external.product')}</strong>
        <span className="vd-external-tools">
          <LangSwitch lang={lang} onChange={onLangChange} />
          <button
            type="button"
            className="vd-icon-button"
            aria-label={theme === 'dark' ? t('external.lightMode') : t('external.darkMode')}
            onClick={() => onThemeChange(theme === 'dark' ? 'light' : 'dark')}
          >
            {theme === 'dark' ? <Sun size={16} aria-hidden="true" /> : <Moon size={16} aria-hidden="true" />}
          </button>
        </span>
      </header>
      {body}
      <footer className="vd-external-foot">
        <strong className="vd-external-mark">{t('external.product')}</strong> {t('external.sharedVia')}
      </footer>
    </main>
  );
}

interface Summary {
  number: string;
  title: string;
  status: string;
  statusKey: TextKey | null;
  details: ReactNode;
  offered: boolean;
}

function summary(t: Translate, view: TargetView): Summary {
  if (view.submittal) {
    const s = view.submittal;
    const status = normalSubmittalStatus(s.status);
    return {
      number: t('external.submittalNumber', { n: s.number }),
      title: s.title,
      status,
      statusKey: status === 'revise' ? 'external.submittal.status.revise' : STATUS_KEY[status],
      offered: true,
      details: (
        <section>
          <h3>{t('external.submittalInfo')}</h3>
          <p>
            {t('external.typeLine', { type: t(TYPE_KEY[normalType(s.submittal_type)]) })}
            {s.spec_section ? t('external.sectionLine', { section: s.spec_section }) : ''}
            {s.revision > 0 ? t('external.revLine', { n: s.revision }) : ''}
          </p>
        </section>
      ),
    };
  }
  if (view.issue) {
    const i = view.issue;
    const known = (ISSUE_STATUSES as readonly string[]).includes(i.status);
    return {
      number: t('external.issueNumber', { n: i.number }),
      title: i.title,
      status: known ? i.status : 'other',
      statusKey: known ? (`external.issue.status.${i.status}` as TextKey) : null,
      offered: true,
      details: (
        <>
          {i.due_date && (
            <p>
              {t('external.due')}: {i.due_date}
            </p>
          )}
          <section>
            <h3>{t('external.description')}</h3>
            <p className="vd-external-text">{i.description || '—'}</p>
          </section>
          {i.priority && i.priority in PRIORITY_KEY && (
            <p>
              {t('external.priority')}: {t(PRIORITY_KEY[i.priority] as TextKey)}
            </p>
          )}
        </>
      ),
    };
  }
  const r = view.rfi!;
  const status = (RFI_STATUSES as readonly string[]).includes(r.status) ? r.status : 'open';
  return {
    number: t('external.rfiNumber', { n: r.number }),
    title: r.subject,
    status,
    statusKey: `external.rfi.status.${status}` as TextKey,
    offered: !r.answer && (status === 'open' || status === 'inReview'),
    details: (
      <>
        {r.due_date && (
          <p>
            {t('external.due')}: {r.due_date}
          </p>
        )}
        <section>
          <h3>{t('external.question')}</h3>
          <p className="vd-external-text">{r.body || '—'}</p>
        </section>
        <section>
          <h3>{t('external.officialAnswer')}</h3>
          {r.answer ? (
            <>
              <p className="vd-external-text" data-testid="external-answer">
                {r.answer}
              </p>
              {r.answered_at && <p className="vd-muted">{t('external.answeredAt', { date: r.answered_at.slice(0, 10) })}</p>}
            </>
          ) : (
            <p className="vd-muted">{t('external.noAnswer')}</p>
          )}
        </section>
      </>
    ),
  };
}

function TargetCard({ client, token, view, onView }: { client: SupabaseClient; token: string; view: TargetView; onView(view: TargetView): void }) {
  const t = useT();
  const kind = viewKind(view);
  const shown = summary(t, view);
  return (
    <article className="vd-external-card">
      <p className="vd-muted">{view.project_name}</p>
      <p>
        <span className="vd-external-status" data-kind={kind} data-status={shown.status}>
          {shown.statusKey ? t(shown.statusKey) : shown.status}
        </span>
      </p>
      <h1>
        <span className="vd-muted">{shown.number}</span> {shown.title}
      </h1>
      {shown.details}
      <ResponseBlock client={client} token={token} kind={kind} scope={view.token_scope} offered={shown.offered} onView={onView} />
    </article>
  );
}

function ResponseBlock(props: {
  client: SupabaseClient;
  token: string;
  kind: LinkTargetKind;
  scope: string;
  offered: boolean;
  onView(view: TargetView): void;
}) {
  const { client, token, kind, scope, offered, onView } = props;
  const t = useT();
  const [text, setText] = useState('');
  const [disposition, setDisposition] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState(false);

  if (done) return <p role="status">{t(`external.${kind}.thanks`)}</p>;
  if (scope === 'view') return <p className="vd-muted">{t('external.viewOnly')}</p>;
  if (!offered) return <p className="vd-muted">{t('external.notOpen')}</p>;

  const submit = async () => {
    setBusy(true);
    setError(null);
    try {
      const next = await respondThroughLink(client, token, kind, text.trim(), (OUTCOMES as readonly string[]).includes(disposition) ? disposition : null);
      setText('');
      setDone(true);
      onView(next);
    } catch (failure) {
      setError((failure as Error).message);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="vd-external-block">
      <h2>{t(`external.${kind}.blockTitle`)}</h2>
      <p className="vd-muted">{t(`external.${kind}.hint`)}</p>
      {kind === 'submittal' && (
        <label className="vd-row">
          {t('external.submittal.outcome')}
          <select value={disposition} onChange={(e) => setDisposition(e.target.value)}>
            <option value="">{t('external.submittal.outcomeNone')}</option>
            <option value="approved">{t('submittals.disposition.approved')}</option>
            <option value="approvedAsNoted">{t('submittals.disposition.approvedAsNoted')}</option>
            <option value="reviseResubmit">{t('external.submittal.reviseResubmit')}</option>
            <option value="rejected">{t('submittals.disposition.rejected')}</option>
          </select>
        </label>
      )}
      <textarea
        rows={5}
        className="vd-external-input"
        aria-label={t(`external.${kind}.blockTitle`)}
        placeholder={t(`external.${kind}.placeholder`)}
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}
      {kind !== 'rfi' && <Attachments client={client} token={token} kind={kind} />}
      <Button variant="primary" disabled={busy || text.trim() === ''} onClick={() => void submit()}>
        {busy ? t('external.submitting') : t('external.submit')}
      </Button>
    </section>
  );
}

function Attachments({ client, token, kind }: { client: SupabaseClient; token: string; kind: 'issue' | 'submittal' }) {
  const t = useT();
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const [names, setNames] = useState<string[]>([]);
  const [error, setError] = useState<string | null>(null);

  const pick = async (file: File | undefined) => {
    if (input.current) input.current.value = '';
    if (!file) return;
    setError(null);
    if (!ACCEPTED_TYPES.includes(file.type) || (kind === 'issue' && file.type === 'application/pdf')) {
      setError(t('external.unsupported'));
      return;
    }
    setBusy(true);
    try {
      await attachThroughLink(client, token, kind, file);
      setNames((list) => [...list, file.name]);
    } catch (failure) {
      setError((failure as Error).message || t('external.uploadFailed'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="vd-external-files">
      <p className="vd-muted">{t(`external.${kind}.attachHint`)}</p>
      <input
        ref={input}
        type="file"
        hidden
        accept={kind === 'issue' ? 'image/png,image/jpeg,image/webp' : ACCEPTED_TYPES.join(',')}
        onChange={(e) => void pick(e.target.files?.[0])}
      />
      <Button icon={Paperclip} disabled={busy} onClick={() => input.current?.click()}>
        {busy ? t('external.uploading') : t('external.attach')}
      </Button>
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}
      <ul className="vd-co-list">
        {names.map((name, i) => (
          <li key={`${i}-${name}`}>
            <Check size={14} aria-hidden="true" /> {name}
          </li>
        ))}
      </ul>
    </div>
  );
}
