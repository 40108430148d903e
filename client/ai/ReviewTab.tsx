// "검토": run a review of the page, the findings by output type with their evidence, accept, reject,
// promote to an inspection item or an RFI as the member's role allows, and the change summary.
// Korean whatever the interface language.
import { AlertOctagon, AlertTriangle, Check, Info, Loader2 } from 'lucide-react';
import { useState } from 'react';
import { koreanText as k } from '../core/i18n/i18n';
import { Badge, type BadgeTone } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import { OUTPUT_TYPES, outputTypeOf, type Finding, type OutputType } from './axRecords';
import { NoConnection } from './NoConnection';
import { SummaryDialog } from './SummaryDialog';
import type { PromotionLink, ReviewAssistant } from './useReviewAssistant';

const TYPES = OUTPUT_TYPES;
// 모순 danger, 누락 warning, 이상치 info, in the order of OUTPUT_TYPES.
const TYPE_TONES: readonly BadgeTone[] = ['danger', 'warning', 'accent'];
const toneOf = (type: OutputType): BadgeTone => TYPE_TONES[TYPES.indexOf(type)] ?? 'neutral';
const SEVERITY_ICON = { error: AlertOctagon, warning: AlertTriangle, info: Info } as const;
const SEVERITY_LABEL = { error: 'review.severity.error', warning: 'review.severity.warning', info: 'review.severity.info' } as const;

export interface ReviewTabProps {
  assistant: ReviewAssistant;
  canRun: boolean;
  promotion: PromotionLink | null;
  onHover(id: string | null): void;
  saveText(name: string, text: string, mediaType: string): Promise<void> | void;
}

export function ReviewTab({ assistant: a, canRun, promotion, onHover, saveText }: ReviewTabProps) {
  const [tab, setTab] = useState<'all' | OutputType>('all');
  const [summaryOpen, setSummaryOpen] = useState(false);
  const [promoting, setPromoting] = useState(false);
  const running = a.running === 'review';
  const shown = a.findings.filter((f) => tab === 'all' || outputTypeOf(f) === tab);
  const pending = a.findings.filter((f) => f.status === 'pending').length;
  const promote = async (id: string, to: 'issue' | 'rfi') => {
    if (!promotion) return;
    setPromoting(true);
    try {
      await a.promote(id, to, promotion);
    } finally {
      setPromoting(false);
    }
  };

  return (
    <section className="vd-ai-review" data-testid="ai-review">
      <div className="vd-ai-row">
        <Button variant="primary" disabled={!canRun || running} onClick={() => void a.review()}>
          {running && <Loader2 className="vd-spin" size={16} aria-hidden="true" />} {k('review.run')}
        </Button>
        <Button disabled title={k('review.compareLater')}>
          {k('review.compare')}
        </Button>
      </div>
      <p className="vd-muted">{k('review.note')}</p>
      {a.noConnection && a.errors.review && <NoConnection />}
      {a.errors.review && !a.noConnection && <p role="alert">{a.errors.review}</p>}
      {running && <p className="vd-ai-working">{k('review.running')}</p>}
      {!running && a.findings.length === 0 && <p className="vd-muted">{k('review.empty')}</p>}
      {a.findings.length > 0 && (
        <>
          <div className="vd-ai-row">
            <strong>{k('review.count', { n: a.findings.length })}</strong>
            <Badge tone="warning">{k('review.pending', { n: pending })}</Badge>
            <Button onClick={() => setSummaryOpen(true)}>{k('review.summary')}</Button>
            <Button variant="quiet" onClick={a.clearFindings}>
              {k('review.clear')}
            </Button>
          </div>
          <div className="vd-ai-segmented" role="tablist">
            {(['all', ...TYPES] as const).map((type) => {
              const count = type === 'all' ? a.findings.length : a.findings.filter((f) => outputTypeOf(f) === type).length;
              return (
                <button key={type} type="button" role="tab" aria-selected={tab === type} className={tab === type ? 'is-on' : ''} onClick={() => setTab(type)}>
                  {type === 'all' ? k('review.all') : type} {count}
                </button>
              );
            })}
          </div>
          {shown.length === 0 && <p className="vd-muted">{k('review.emptyType')}</p>}
          <ul className="vd-ai-findings">
            {shown.map((f) => (
              <FindingCard key={f.id} finding={f} a={a} promotion={promotion} promoting={promoting} onPromote={promote} onHover={onHover} />
            ))}
          </ul>
        </>
      )}
      <footer className="vd-muted">{k('review.disclaimer')}</footer>
      {summaryOpen && <SummaryDialog findings={a.findings} saveText={saveText} onClose={() => setSummaryOpen(false)} />}
    </section>
  );
}

function FindingCard({
  finding: f,
  a,
  promotion,
  promoting,
  onPromote,
  onHover,
}: {
  finding: Finding;
  a: ReviewAssistant;
  promotion: PromotionLink | null;
  promoting: boolean;
  onPromote(id: string, to: 'issue' | 'rfi'): Promise<void>;
  onHover(id: string | null): void;
}) {
  const Icon = SEVERITY_ICON[f.severity];
  const type = outputTypeOf(f);
  return (
    <li className={`vd-ai-card vd-ai-finding is-${f.severity}`} onMouseEnter={() => onHover(f.id)} onMouseLeave={() => onHover(null)} data-testid="ai-finding">
      <header>
        <Icon size={16} aria-hidden="true" />
        <Badge tone={toneOf(type)}>{type}</Badge>
        <Badge>{k(SEVERITY_LABEL[f.severity])}</Badge>
        {f.status === 'accepted' && <Check size={16} aria-label={k('review.accepted')} />}
      </header>
      <p>{f.description}</p>
      {f.evidence?.summary && <p className="vd-muted">{f.evidence.summary}</p>}
      {f.evidence?.sources && f.evidence.sources.length > 0 && (
        <table className="vd-ai-sources">
          <tbody>
            {f.evidence.sources.map((s, i) => (
              <tr key={i}>
                <th>{s.label}</th>
                <td>{s.value}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {f.evidence?.comparison && (
        <p>
          {k('review.comparison')} {f.evidence.comparison}
        </p>
      )}
      <div className="vd-ai-row">
        {f.ruleId && <Badge>{k('review.rule', { id: f.ruleId })}</Badge>}
        {f.kdsRef && <Badge>{k('review.standard', { clause: f.kdsRef.clause, version: f.kdsRef.version })}</Badge>}
      </div>
      <p className="vd-muted">
        {k('review.confidence', { pct: Math.round(f.confidence * 100) })} <meter min={0} max={1} value={f.confidence} />
      </p>
      {f.requiresEngineerReview && <p className="vd-ai-banner">{k('review.engineer')}</p>}
      <div className="vd-ai-row">
        {f.status === 'pending' ? (
          <>
            <Button variant="primary" onClick={() => a.acceptFinding(f.id)}>
              {k('review.accept')}
            </Button>
            <Button onClick={() => a.rejectFinding(f.id)}>{k('review.reject')}</Button>
          </>
        ) : (
          <span className="vd-muted">{k('review.accepted')}</span>
        )}
        {promotion?.canIssue && (
          <Button disabled={promoting} onClick={() => void onPromote(f.id, 'issue')}>
            {promoting ? k('review.promoting') : k('review.toIssue')}
          </Button>
        )}
        {promotion?.canRfi && (
          <Button disabled={promoting} onClick={() => void onPromote(f.id, 'rfi')}>
            {promoting ? k('review.promoting') : k('review.toRfi')}
          </Button>
        )}
      </div>
    </li>
  );
}
