// What a user sees when the server has no AI model connected: who can help, not how to set it up.
import { PlugZap } from 'lucide-react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';

export function NoConnection({ onRetry }: { onRetry?: () => void }) {
  const t = useT();
  return (
    <div className="vd-ai-no-connection" role="status" data-testid="ai-no-connection">
      <PlugZap size={20} aria-hidden="true" />
      <strong>{t('ai.noConnectionTitle')}</strong>
      <p>{t('ai.noConnectionBody')}</p>
      {onRetry && <Button onClick={onRetry}>{t('ai.retry')}</Button>}
    </div>
  );
}
