// Start-up of the web client, in order: preferences migration, diagnostics, backend and error reporter,
// desktop capability report, interface choice, mounting.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { oauthErrorText } from './backend/authService';
import { initBackend, signInReturnError, wasRecoveryVisit } from './backend/backendClient';
import { loadBackendSettings } from './backend/backendSettings';
import { startDiagnostics } from './diagnostics/diagnostics';
import { startErrorReporter } from './diagnostics/startErrorReporter';
import { loadEngine } from './engine/browser';
import { migrateLegacyKeys } from './prefs/legacyMigration';
import { startCapabilityReport } from './platform/capabilityReport';
import { detectPlatform, isNativeMobile } from './platform/platformKind';
import { readStartupAddress } from './routes/startupAddress';
import { App } from './shell/App';

function localStore(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

async function start(): Promise<void> {
  migrateLegacyKeys(localStore());
  const log = startDiagnostics();

  loadEngine().then(
    (engine) => log.info('engine', `엔진 ${engine.version()} 로드됨`, { version: engine.version() }),
    (error: unknown) => log.error('engine', '엔진을 불러오지 못했습니다', { error: String(error) }),
  );

  // Read before the backend client consumes a session carried in the address.
  const { hash, search } = window.location;
  const address = readStartupAddress();
  const settings = await loadBackendSettings(window.location.origin);
  const client = initBackend(settings, hash, search);
  log.info('backend', client ? '백엔드 연결 설정됨' : '데모 모드 (백엔드 미설정)', { url: settings.url || null });
  if (client) {
    startErrorReporter(log, (batch) => client.functions.invoke('error-ingest', { body: batch }));
  }

  if (detectPlatform() === 'desktop') {
    startCapabilityReport((error) => log.warn('spike', '기능 점검 보고서 실패', { error: String(error) }));
  }

  const returnedError = client ? signInReturnError() : null;
  const mobile = isNativeMobile() || address.mobileQuery;
  const rootElement = document.getElementById('root');
  if (!rootElement) throw new Error('#root not found');
  createRoot(rootElement).render(
    <StrictMode>
      <App
        info={{
          backendConfigured: client !== null,
          linkPage: address.linkPage,
          diagOpen: address.diagOpen,
          mobile,
          recoveryVisit: wasRecoveryVisit(),
          signInError: returnedError ? oauthErrorText(returnedError) : null,
        }}
      />
    </StrictMode>,
  );
}

void start();
