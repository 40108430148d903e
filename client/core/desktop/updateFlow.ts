// The desktop update flow: checks through the host at start-up and every 4 hours, downloads an
// offered update with progress, and installs and restarts on request. Failures only reach the
// diagnostics log (tag "updater"); the state then returns to idle.
import type { DesktopBridge, UpdateDownloadEvent } from '../platform/desktopBridge';
import {
  canStartCheck,
  initialUpdateModel,
  nextUpdateModel,
  UPDATE_CHECK_INTERVAL_MS,
  type UpdateEvent,
  type UpdateModel,
  type UpdateState,
} from './updateState';

export interface UpdaterLog {
  info(tag: string, msg: string, data?: unknown): void;
  warn(tag: string, msg: string, data?: unknown): void;
}

export type UpdateListener = (state: UpdateState) => void;

const TAG = 'updater';

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class UpdateFlow {
  private model: UpdateModel = initialUpdateModel;
  private listeners = new Set<UpdateListener>();
  private timer: ReturnType<typeof setInterval> | null = null;
  private installAction: (() => Promise<unknown>) | null = null;

  constructor(
    private readonly bridge: DesktopBridge,
    private readonly log: UpdaterLog,
  ) {}

  get state(): UpdateState {
    return this.model.state;
  }

  subscribe(listener: UpdateListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Checks now and then every 4 hours until stopped. Starting twice does nothing. */
  start(): void {
    if (this.timer !== null) return;
    this.timer = setInterval(() => void this.check(), UPDATE_CHECK_INTERVAL_MS);
    void this.check();
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  /** One check and, when an update is offered, its download. Never rejects. */
  async check(): Promise<void> {
    if (!canStartCheck(this.model.state)) return;
    this.apply({ type: 'checkStarted' });
    try {
      const update = await this.bridge.invoke('update_check', {});
      if (!update) {
        this.apply({ type: 'upToDate' });
        return;
      }
      this.apply({ type: 'updateFound', version: update.version, notes: update.body });
      await this.bridge.invoke('update_download', {}, (event) => this.onDownloadEvent(event));
      this.installAction = () => this.bridge.invoke('update_install', {});
      this.apply({ type: 'downloadFinished' });
      this.log.info(TAG, `v${update.version} 다운로드 완료 — 재시작 시 적용`);
    } catch (error) {
      this.log.warn(TAG, `업데이트 확인 실패(비치명적): ${messageOf(error)}`);
      this.apply({ type: 'failed' });
    }
  }

  /** "재시작하여 업데이트": installs the downloaded update, then restarts the program. */
  async restartToUpdate(): Promise<void> {
    const install = this.installAction;
    if (this.model.state.status !== 'ready' || !install) return;
    try {
      await install();
      await this.bridge.invoke('process_restart', {});
    } catch (error) {
      this.log.warn(TAG, `설치/재시작 실패: ${messageOf(error)}`);
      this.installAction = null;
      this.apply({ type: 'failed' });
    }
  }

  private onDownloadEvent(event: UpdateDownloadEvent): void {
    if (event.event === 'Started') this.apply({ type: 'downloadStarted', contentLength: event.data.contentLength });
    else if (event.event === 'Progress') this.apply({ type: 'downloadProgress', chunkLength: event.data.chunkLength });
  }

  private apply(event: UpdateEvent): void {
    const next = nextUpdateModel(this.model, event);
    if (next === this.model) return;
    const changed = next.state !== this.model.state;
    this.model = next;
    if (!changed) return;
    for (const listener of this.listeners) listener(next.state);
  }
}
