// "적산": the AI estimator's panel, by state — analyse, the scale candidate, the detected regions,
// the proposal card and the accepted measurements.
import { Loader2, Trash2 } from 'lucide-react';
import type { MeasureEngine } from '../core/engine/measure';
import { useT } from '../core/i18n/i18n';
import { Badge } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import { IconButton } from '../core/ui/IconButton';
import { NoConnection } from './NoConnection';
import { PRIMARY_ID, type EstimatorState } from './useEstimator';

export interface EstimateTabProps {
  estimator: EstimatorState;
  measure: MeasureEngine | null;
  /** The page has a scale calibration. */
  calibrated: boolean;
  /** The open drawing is an image (no automatic scale). */
  imageDrawing: boolean;
  applyScale(text: string | null): void;
}

export function EstimateTab({ estimator: e, measure, calibrated, imageDrawing, applyScale }: EstimateTabProps) {
  const t = useT();
  const f = (n: number) => (measure ? measure.formatQuantity(n, false) : n.toFixed(2));
  const pct = (c: number) => Math.round(c * 100);
  const total = e.measurements.reduce((sum, m) => sum + m.vol, 0);
  const proposal = e.proposal;

  return (
    <section className="vd-ai-estimate" data-testid="ai-estimate">
      <header className="vd-ai-estimate-head">
        <strong>{t('estimator.name')}</strong> <Badge tone="accent">{t('estimator.badge')}</Badge> <Badge>{t('estimator.beta')}</Badge>
      </header>
      {e.status === 'idle' && (
        <>
          <h4>{t('estimator.idleTitle')}</h4>
          <p className="vd-muted">{t('estimator.idleBody')}</p>
          <Button variant="primary" onClick={e.analyze}>
            {t('estimator.analyze')}
          </Button>
        </>
      )}
      {e.status === 'analyzing' && (
        <p className="vd-ai-working">
          <Loader2 className="vd-spin" size={16} aria-hidden="true" /> {t('estimator.analyzing')}
        </p>
      )}
      {e.status === 'no-credential' && <NoConnection onRetry={e.analyze} />}
      {e.status === 'error' && (
        <div role="alert">
          <strong>{t('estimator.failedTitle')}</strong>
          <p>{e.error || t('estimator.failedBody')}</p>
          <Button onClick={e.analyze}>{t('ai.retry')}</Button>
        </div>
      )}
      {e.status === 'ready' && e.analysis && (
        <>
          {e.analysis.analyser === 'builtin' && <p className="vd-muted">{t('estimator.builtinNote')}</p>}
          {!calibrated ? (
            <>
              <h4>{t('estimator.readyTitle')}</h4>
              <p className="vd-muted">{t('estimator.readyBody')}</p>
              {imageDrawing ? (
                <p>{t('estimator.imageNoScale')}</p>
              ) : e.detectedScale ? (
                <Button variant="primary" onClick={() => applyScale(e.analysis?.scale ?? null)}>
                  {t('estimator.scaleCandidate', { scale: e.detectedScale, pct: pct(e.scaleConfidence) })}
                </Button>
              ) : (
                <p>{t('estimator.noScale')}</p>
              )}
            </>
          ) : proposal === null ? (
            e.lastAccepted ? (
              <>
                <strong>{t('estimator.accepted')}</strong>
                <p className="vd-muted">{t('estimator.humanDecides')}</p>
              </>
            ) : (
              <>
                <h4>{t('estimator.regionsFound', { n: e.detectedCount })}</h4>
                <p className="vd-muted">{t('estimator.onCanvas')}</p>
                <div className="vd-ai-row">
                  <Button aria-pressed={e.detectionVisible} onClick={e.toggleDetection}>
                    {t('estimator.showAll')}
                  </Button>
                  <Button variant="primary" onClick={() => e.propose(PRIMARY_ID)}>
                    {t('estimator.propose')}
                  </Button>
                </div>
              </>
            )
          ) : proposal.status === 'measuring' ? (
            <p className="vd-ai-working">
              <Loader2 className="vd-spin" size={16} aria-hidden="true" /> {t('estimator.measuring')}
            </p>
          ) : (
            <div className="vd-ai-card" data-testid="ai-proposal">
              <header>
                <strong>{t('estimator.proposalTitle', { label: proposal.label })}</strong> <Badge tone="accent">{t('estimator.suggestion')}</Badge>
              </header>
              {proposal.conf < 0.5 && <p className="vd-ai-warning">{t('estimator.lowConfidence')}</p>}
              <p className="vd-ai-big">{f(proposal.vol)} ㎥</p>
              <p className="vd-muted">{proposal.edited ? t('estimator.pathShown') : proposal.evidence}</p>
              <dl>
                <div>
                  <dt>{t('estimator.slabArea')}</dt>
                  <dd>{f(proposal.area)} ㎡</dd>
                </div>
                <div>
                  <dt>{t('estimator.slabThickness')}</dt>
                  <dd>{f(proposal.thickness)} m</dd>
                </div>
                <div>
                  <dt>{t('estimator.confidence')}</dt>
                  <dd>
                    {pct(proposal.conf)}% <meter min={0} max={1} value={proposal.conf} />
                  </dd>
                </div>
              </dl>
              {proposal.edited && <p className="vd-muted">{t('estimator.recalculated')}</p>}
              <div className="vd-ai-row">
                {proposal.status === 'editing' ? (
                  <Button variant="primary" onClick={e.toggleEdit}>
                    {t('estimator.doneEditing')}
                  </Button>
                ) : (
                  <>
                    <Button onClick={e.reject}>{t('estimator.reject')}</Button>
                    <Button onClick={e.toggleEdit}>{t('estimator.edit')}</Button>
                    <Button variant="primary" onClick={() => e.accept()}>
                      {t('estimator.accept')}
                    </Button>
                  </>
                )}
              </div>
            </div>
          )}
          <Button variant="quiet" onClick={e.analyze}>
            {t('estimator.reanalyze')}
          </Button>
        </>
      )}
      <section className="vd-ai-measurements">
        <h4>
          {t('estimator.measurements')} <Badge>{e.measurements.length}</Badge>
        </h4>
        {e.measurements.length === 0 ? (
          <p className="vd-muted">{t('estimator.measurementsEmpty')}</p>
        ) : (
          <ul>
            {e.measurements.map((m) => (
              <li key={m.id}>
                <span>{m.label}</span>
                <span className="vd-muted">{`${f(m.area)} ㎡ · ${f(m.vol)} ㎥ · AI`}</span>
                <IconButton icon={Trash2} label={t('estimator.remove')} onClick={() => e.removeMeasurement(m.id)} />
              </li>
            ))}
          </ul>
        )}
        <p>
          {t('estimator.totalVolume')} <strong>{f(total)} ㎥</strong>
        </p>
      </section>
    </section>
  );
}
