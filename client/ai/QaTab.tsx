// "질문": the answers to questions about the page, newest first, each shown on the drawing on request.
import { MapPin } from 'lucide-react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { NoConnection } from './NoConnection';
import type { ReviewAssistant } from './useReviewAssistant';

export function QaTab({ assistant: a, onLocate }: { assistant: ReviewAssistant; onLocate(id: string): void }) {
  const t = useT();
  const answers = [...a.answers].reverse();
  return (
    <section className="vd-ai-qa" data-testid="ai-qa">
      {a.noConnection && a.errors.question && <NoConnection />}
      {a.errors.question && !a.noConnection && <p role="alert">{a.errors.question}</p>}
      {answers.length === 0 ? (
        <p className="vd-muted">{a.running === 'question' ? t('qa.reading') : t('qa.empty')}</p>
      ) : (
        <>
          <ul className="vd-ai-answers">
            {answers.map((answer) => (
              <li key={answer.id} className="vd-ai-card">
                <strong>{answer.question}</strong>
                <p>{answer.answer}</p>
                <Button variant="quiet" icon={MapPin} onClick={() => onLocate(answer.id)}>
                  {t('qa.locate')} {t('qa.confidence', { pct: Math.round(answer.confidence * 100) })}
                </Button>
              </li>
            ))}
          </ul>
          <Button variant="quiet" onClick={a.clearAnswers}>
            {t('qa.clear')}
          </Button>
        </>
      )}
    </section>
  );
}
