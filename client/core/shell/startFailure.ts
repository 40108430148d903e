// The start-up failure screen: what the window shows instead of a blank page when the client cannot
// start, or when its view tree fails and React unmounts it. Plain DOM, so that it works whatever broke.
import { diagnostics } from '../diagnostics/diagnostics';
import { translate } from '../i18n/i18n';
import { readShellNav } from '../prefs/shellPrefs';
import { applyAppearance } from './appearance';
import './shell.css';

const SCREEN_ID = 'vd-start-failure';
const STACK_LIMIT = 800;

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  return String(error);
}

function element<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, props: Partial<HTMLElementTagNameMap[K]> = {}): HTMLElementTagNameMap[K] {
  return Object.assign(doc.createElement(tag), props);
}

/**
 * Logs the error (tag "start") and shows the failure screen with its message, a way to try again and
 * a way to copy the diagnostics log. The client's own root is hidden, not touched: React may still be
 * removing what it rendered there. Showing it again replaces the message.
 */
export function showStartFailure(error: unknown, doc: Document = document): void {
  const message = messageOf(error);
  diagnostics().error('start', message, { stack: error instanceof Error ? error.stack?.slice(0, STACK_LIMIT) : undefined });

  const nav = readShellNav();
  const lang = nav.lang ?? 'ko';
  const t = (key: Parameters<typeof translate>[1]) => translate(lang, key);
  applyAppearance(doc.documentElement, nav.theme ?? 'light', lang);

  const root = doc.getElementById('root');
  if (root) root.hidden = true;
  doc.getElementById(SCREEN_ID)?.remove();

  const copy = element(doc, 'button', { type: 'button', textContent: t('start.copyLog') });
  const reload = element(doc, 'button', { type: 'button', className: 'vd-button-primary', textContent: t('start.reload') });
  reload.addEventListener('click', () => doc.defaultView?.location.reload());
  copy.addEventListener('click', () => {
    const dump = diagnostics().dump();
    const clipboard = doc.defaultView?.navigator.clipboard;
    const copied = clipboard ? clipboard.writeText(dump) : Promise.reject(new Error('no clipboard'));
    copied.then(
      () => (copy.textContent = t('start.copied')),
      // Where the clipboard is refused, the log is shown for copying by hand.
      () => card.append(element(doc, 'textarea', { className: 'vd-wide', readOnly: true, rows: 12, value: dump })),
    );
  });

  const card = element(doc, 'section', { className: 'vd-card vd-start-failure' });
  card.setAttribute('role', 'alert');
  card.append(
    element(doc, 'h2', { textContent: t('start.failed') }),
    element(doc, 'p', { className: 'vd-error-text vd-start-failure-message', textContent: message }),
    element(doc, 'p', { className: 'vd-muted', textContent: t('start.failedHint') }),
  );
  const actions = element(doc, 'div', { className: 'vd-row' });
  actions.append(reload, copy);
  card.append(actions);

  const screen = element(doc, 'div', { id: SCREEN_ID, className: 'vd-app' });
  screen.append(card);
  doc.body.append(screen);
}
