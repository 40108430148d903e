// The one-time window of a new token: the token, and the configuration an AI assistant takes to
// reach this server with it. Closing it forgets the token.
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { CopyButton } from '../core/ui/CopyButton';
import { Dialog } from '../core/ui/Dialog';
import { toast } from '../core/ui/toastService';
import { assistantConfig } from './agentModel';

const COPIED_MS = 1800;

export function TokenWindow({ token, serverUrl, onClose }: { token: string; serverUrl: string; onClose(): void }) {
  const t = useT();
  const config = assistantConfig(serverUrl, token);
  const copyFailed = () => toast.error(t('agents.copyFailed'));
  return (
    <Dialog title={t('agents.windowTitle')} onClose={onClose} closeOnOutsideClick={false} testId="token-window">
      <p className="vd-notice" role="alert">
        {t('agents.windowWarning')}
      </p>
      <div className="vd-row">
        <code className="vd-token-box" data-testid="new-token">
          {token}
        </code>
        <CopyButton text={token} label={t('agents.copy')} copiedLabel={t('agents.copied')} copiedMs={COPIED_MS} onFailure={copyFailed} />
      </div>
      <h3>{t('agents.connectTitle')}</h3>
      <p>{t('agents.connectIntro')}</p>
      <pre className="vd-token-box">{config}</pre>
      <p className="vd-muted">{t('agents.connectTokenNote')}</p>
      <div className="vd-row">
        <CopyButton text={config} label={t('agents.copyConfig')} copiedLabel={t('agents.copied')} copiedMs={COPIED_MS} onFailure={copyFailed} />
        <Button variant="primary" onClick={onClose}>
          {t('agents.close')}
        </Button>
      </div>
    </Dialog>
  );
}
