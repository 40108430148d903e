// Pending AI measurement suggestions as cards over the canvas: the prompt, the value in ㎡ or 평,
// the confidence and the evidence, with accept, edit (a number field) and reject.
import { useState } from 'react';
import type { MeasureEngine } from '../core/engine/measure';
import { useT } from '../core/i18n/i18n';
import { Badge } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import type { Suggestion } from './axRecords';
import type { ReviewAssistant } from './useReviewAssistant';

export function SuggestionCards({ assistant: a, measure }: { assistant: ReviewAssistant; measure: MeasureEngine | null }) {
  const t = useT();
  const pending = a.suggestions.filter((s) => s.status === 'pending');
  if (pending.length === 0 && a.running !== 'measure') return null;
  return (
    <div className="vd-ai-suggestions" data-testid="ai-suggestions">
      {a.running === 'measure' && <Badge tone="accent">{t('aiMeasure.working')}</Badge>}
      {pending.map((s) => (
        <SuggestionCard key={s.id} suggestion={s} a={a} measure={measure} />
      ))}
    </div>
  );
}

function SuggestionCard({ suggestion: s, a, measure }: { suggestion: Suggestion; a: ReviewAssistant; measure: MeasureEngine | null }) {
  const t = useT();
  const pyeong = s.result.unit === 'pyeong';
  const unit = pyeong ? t('aiMeasure.pyeong') : '㎡';
  const value = measure ? measure.toDisplayArea(s.result.valueInSqm, pyeong ? 'pyeong' : 'sqm').value : s.result.valueInSqm;
  const [editing, setEditing] = useState<string | null>(null);
  const save = () => {
    if (editing !== null) a.editSuggestion(s.id, Number(editing), pyeong ? 'pyeong' : 'sqm');
    setEditing(null);
  };
  const pct = Math.round(s.confidence * 100);
  return (
    <div className="vd-ai-card">
      <header>
        <Badge tone="accent">{t('aiMeasure.badge')}</Badge>
      </header>
      <p className="vd-muted">{`“${s.prompt}”`}</p>
      <p className="vd-ai-big">{`${measure ? measure.formatQuantity(value, false) : value.toFixed(2)} ${unit}`}</p>
      <p className="vd-muted">
        {t('aiMeasure.confidence')} {`${pct}%`} <meter min={0} max={1} value={s.confidence} low={0.5} high={0.8} />
      </p>
      <p className="vd-muted">
        {s.evidence.label} {t('aiMeasure.vertices', { n: s.evidence.polygon.length })}
      </p>
      {editing !== null ? (
        <div className="vd-ai-row">
          <input
            type="number"
            step={0.01}
            aria-label={t('aiMeasure.value')}
            value={editing}
            autoFocus
            onChange={(e) => setEditing(e.currentTarget.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') save();
              else if (e.key === 'Escape') setEditing(null);
            }}
          />
          <Button variant="primary" onClick={save}>
            {t('aiMeasure.save')}
          </Button>
          <Button onClick={() => setEditing(null)}>{t('aiMeasure.cancel')}</Button>
        </div>
      ) : (
        <div className="vd-ai-row">
          <Button variant="primary" onClick={() => a.acceptSuggestion(s.id)}>
            {t('aiMeasure.accept')}
          </Button>
          <Button onClick={() => setEditing(value.toFixed(2))}>{t('aiMeasure.edit')}</Button>
          <Button onClick={() => a.rejectSuggestion(s.id)}>{t('aiMeasure.reject')}</Button>
        </div>
      )}
    </div>
  );
}
