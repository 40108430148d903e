// The desktop update flow's state and its pure transitions. The state is one value shared by every
// view that shows it (the update badge and the version-gate banner).
import type { Translate } from '../i18n/i18n';

export type UpdateState =
  | { status: 'idle' }
  | { status: 'checking' }
  | { status: 'downloading'; version: string; percent: number | null }
  | { status: 'ready'; version: string; notes: string };

/** Start-up check, then every 4 hours. */
export const UPDATE_CHECK_INTERVAL_MS = 14_400_000;

/** The flow's model: the shown state plus what the download has reported so far. */
export interface UpdateModel {
  state: UpdateState;
  notes: string;
  contentLength: number | null;
  received: number;
}

export type UpdateEvent =
  | { type: 'checkStarted' }
  | { type: 'upToDate' }
  | { type: 'updateFound'; version: string; notes: string }
  | { type: 'downloadStarted'; contentLength: number | null }
  | { type: 'downloadProgress'; chunkLength: number }
  | { type: 'downloadFinished' }
  | { type: 'failed' };

export const initialUpdateModel: UpdateModel = { state: { status: 'idle' }, notes: '', contentLength: null, received: 0 };

/** A check starts only from `idle`: never while one runs, a download runs or an update waits. */
export function canStartCheck(state: UpdateState): boolean {
  return state.status === 'idle';
}

function percentOf(received: number, contentLength: number | null): number | null {
  if (contentLength === null || contentLength <= 0) return null;
  return Math.min(100, Math.round((received / contentLength) * 100));
}

export function nextUpdateModel(model: UpdateModel, event: UpdateEvent): UpdateModel {
  const { state } = model;
  switch (event.type) {
    case 'checkStarted':
      return canStartCheck(state) ? { ...initialUpdateModel, state: { status: 'checking' } } : model;
    case 'upToDate':
      return state.status === 'checking' ? initialUpdateModel : model;
    case 'updateFound':
      if (state.status !== 'checking') return model;
      return {
        state: { status: 'downloading', version: event.version, percent: null },
        notes: event.notes,
        contentLength: null,
        received: 0,
      };
    case 'downloadStarted':
      if (state.status !== 'downloading') return model;
      return {
        ...model,
        contentLength: event.contentLength,
        state: { ...state, percent: percentOf(model.received, event.contentLength) },
      };
    case 'downloadProgress': {
      if (state.status !== 'downloading') return model;
      const received = model.received + event.chunkLength;
      return { ...model, received, state: { ...state, percent: percentOf(received, model.contentLength) } };
    }
    case 'downloadFinished':
      if (state.status !== 'downloading') return model;
      return { ...model, state: { status: 'ready', version: state.version, notes: model.notes } };
    case 'failed':
      return initialUpdateModel;
  }
}

/** The badge while downloading: "업데이트 내려받는 중 42%" or "업데이트 내려받는 중…". */
export function downloadBadgeText(t: Translate, percent: number | null): string {
  return percent === null ? t('update.downloading') : t('update.downloadingPercent', { percent });
}

/** The restart button once ready: "재시작하여 업데이트 · v1.2.3". */
export function restartButtonText(t: Translate, version: string): string {
  return t('update.restart', { version });
}
