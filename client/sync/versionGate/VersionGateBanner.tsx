// The desktop chrome's version gate: checks the manifest at once and every 4 hours, and while
// synchronisation is held shows the banner across the top (with the restart button once an
// update is ready).
import { useEffect } from 'react';
import { publicWebOrigin } from '../../core/backend/backendSettings';
import { RestartToUpdateButton } from '../../core/desktop/DesktopChrome';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { uiText, useT } from '../../core/i18n/i18n';
import { gateState, setGateState, useGateState } from './gateState';
import { CLIENT_VERSION, GATE_CHECK_INTERVAL_MS, MANIFEST_PATH, checkVersionGate } from './versionGate';
import './versionGate.css';

export function VersionGateBanner({ manifestUrl = publicWebOrigin() + MANIFEST_PATH }: { manifestUrl?: string }) {
  const t = useT();
  const gate = useGateState();
  useEffect(() => {
    let live = true;
    const check = async () => {
      const next = await checkVersionGate({ url: manifestUrl, current: CLIENT_VERSION, previous: gateState() });
      if (!live) return;
      if (next.syncBlocked !== gateState().syncBlocked)
        diagnostics().info('gate', uiText(next.syncBlocked ? 'gate.syncPausedLog' : 'gate.syncResumedLog'), { ...next });
      setGateState(next);
    };
    void check();
    const timer = setInterval(() => void check(), GATE_CHECK_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [manifestUrl]);
  if (!gate.syncBlocked) return null;
  return (
    <div className="vd-gate-banner" role="status">
      <span className="vd-gate-text">{gate.notice ?? t('gate.blocked')}</span>
      <RestartToUpdateButton style={{}} />
    </div>
  );
}
