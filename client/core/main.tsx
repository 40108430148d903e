// Start-up of the web client.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './shell/App';
import { EditorView } from '../editor/EditorView';
import { startDiagnostics } from './diagnostics/diagnostics';
import { loadEngine } from './engine/browser';

const log = startDiagnostics();

loadEngine().then(
  (engine) => log.info('engine', `엔진 ${engine.version()} 로드됨`, { version: engine.version() }),
  (error: unknown) => log.error('engine', '엔진을 불러오지 못했습니다', { error: String(error) }),
);

const rootElement = document.getElementById('root');
if (!rootElement) throw new Error('#root not found');
createRoot(rootElement).render(
  <StrictMode>
    {/* The standalone editor until the shell routes to it. */}
    {window.location.pathname === '/editor' ? <EditorView /> : <App />}
  </StrictMode>,
);
