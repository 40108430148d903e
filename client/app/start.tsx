// Start-up of the web client after the preferences migration and the diagnostics log (main.tsx runs
// those first, then this): backend and error reporter, desktop capability report, interface choice,
// mounting.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { completeOAuthReturn, oauthErrorText } from '../core/backend/authService';
import { initBackend, signInReturnError, wasRecoveryVisit } from '../core/backend/backendClient';
import type { BackendSettings } from '../core/backend/backendSettings';
import type { DiagnosticsLog } from '../core/diagnostics/log';
import { startErrorReporter } from '../core/diagnostics/startErrorReporter';
import { loadEngine } from '../core/engine/browser';
import { registerCapabilityReport, startCapabilityReport } from '../core/platform/capabilityReport';
import { writeCapabilityReportIfAsked } from '../core/offline/storageCapabilityReport';
import { CLIENT_VERSION } from '../sync/versionGate/versionGate';
import { detectPlatform, isNativeMobile } from '../core/platform/platformKind';
import { readStartupAddress } from '../core/routes/startupAddress';
import { App } from './App';
import { changeAddress } from '../core/shell/history';
import { DesktopChrome } from '../core/desktop/DesktopChrome';
import { VersionGateBanner } from '../sync/versionGate/VersionGateBanner';

/** A social sign-in returns with `code` in the query: trade it for the session and tidy the address. */
async function finishSocialSignIn(configured: boolean): Promise<string | null> {
  const url = new URL(window.location.href);
  const code = url.searchParams.get('code');
  if (!configured || !code) return null;
  const error = await completeOAuthReturn(code);
  url.searchParams.delete('code');
  changeAddress('replace', `${url.pathname}${url.search}${url.hash}`);
  return error;
}

/**
 * Starts the client with the backend `backendSettings` resolves to (main.tsx asks for them while this
 * module loads); `onViewTreeFailure` gets an error that unmounted the whole view tree.
 */
export async function start(log: DiagnosticsLog, onViewTreeFailure: (error: unknown) => void, backendSettings: Promise<BackendSettings>): Promise<void> {
  loadEngine().then(
    (engine) => log.info('engine', `엔진 ${engine.version()} 로드됨`, { version: engine.version() }),
    (error: unknown) => log.error('engine', '엔진을 불러오지 못했습니다', { error: String(error) }),
  );

  // Read before the backend client consumes a session carried in the address.
  const { hash, search } = window.location;
  const address = readStartupAddress();
  const settings = await backendSettings;
  const client = initBackend(settings, hash, search);
  log.info('backend', client ? '백엔드 연결 설정됨' : '데모 모드 (백엔드 미설정)', { url: settings.url || null });
  if (client) {
    startErrorReporter(log, (batch) => client.functions.invoke('error-ingest', { body: batch }));
  }

  const desktop = detectPlatform() === 'desktop';
  if (desktop) {
    registerCapabilityReport(() => writeCapabilityReportIfAsked(CLIENT_VERSION, settings.url, settings.publishableKey));
    startCapabilityReport((error) => log.warn('spike', '기능 점검 보고서 실패', { error: String(error) }));
  }

  const returned = client ? signInReturnError() : null;
  const returnedError = returned ? oauthErrorText(returned) : await finishSocialSignIn(client !== null);
  const mobile = isNativeMobile() || address.mobileQuery;
  const rootElement = document.getElementById('root');
  if (!rootElement) throw new Error('#root not found');
  createRoot(rootElement, { onUncaughtError: (error) => onViewTreeFailure(error) }).render(
    <StrictMode>
      <App
        info={{
          backendConfigured: client !== null,
          linkPage: address.linkPage,
          diagOpen: address.diagOpen,
          mobile,
          recoveryVisit: wasRecoveryVisit(),
          signInError: returnedError,
        }}
        // Update badge and restart button beside the shell.
        chrome={
          desktop ? (
            <>
              <DesktopChrome />
              <VersionGateBanner />
            </>
          ) : null
        }
      />
    </StrictMode>,
  );
}
