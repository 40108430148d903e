import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge, DesktopCommand, UpdateDownloadEvent } from '../platform/desktopBridge';
import { UpdateFlow, type UpdaterLog } from './updateFlow';
import { translate, type Translate } from '../i18n/i18n';
import { downloadBadgeText, restartButtonText, UPDATE_CHECK_INTERVAL_MS, type UpdateState } from './updateState';

type Handler = (args: unknown, onEvent?: (event: UpdateDownloadEvent) => void) => unknown;

// A host whose commands the test scripts; records every call.
function fakeHost(handlers: Partial<Record<DesktopCommand, Handler>>) {
  const calls: DesktopCommand[] = [];
  const bridge = {
    invoke: async (command: DesktopCommand, args: unknown, onEvent?: (event: UpdateDownloadEvent) => void) => {
      calls.push(command);
      const handler = handlers[command];
      if (!handler) throw new Error(`unexpected ${command}`);
      return handler(args, onEvent);
    },
  } as unknown as DesktopBridge;
  return { bridge, calls };
}

function recordingLog() {
  const lines: string[] = [];
  const log: UpdaterLog = {
    info: (tag, msg) => lines.push(`${tag} info ${msg}`),
    warn: (tag, msg) => lines.push(`${tag} warn ${msg}`),
  };
  return { log, lines };
}

function watch(flow: UpdateFlow): UpdateState[] {
  const seen: UpdateState[] = [];
  flow.subscribe((state) => seen.push(state));
  return seen;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('desktop update flow', () => {
  it('checks at start-up and then every 4 hours, staying idle while up to date', async () => {
    const { bridge, calls } = fakeHost({ update_check: () => null });
    const flow = new UpdateFlow(bridge, recordingLog().log);
    const seen = watch(flow);
    flow.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(['update_check']);
    expect(seen).toEqual([{ status: 'checking' }, { status: 'idle' }]);
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS - 1);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(2);
    flow.stop();
  });

  it('downloads an offered update with percent progress and waits ready with its notes', async () => {
    const { bridge } = fakeHost({
      update_check: () => ({ version: '1.2.0', body: '도면 비교 개선' }),
      update_download: (_args, onEvent) => {
        onEvent?.({ event: 'Started', data: { contentLength: 1000 } });
        onEvent?.({ event: 'Progress', data: { chunkLength: 254 } });
        onEvent?.({ event: 'Progress', data: { chunkLength: 900 } });
        onEvent?.({ event: 'Finished' });
        return null;
      },
    });
    const { log, lines } = recordingLog();
    const flow = new UpdateFlow(bridge, log);
    const seen = watch(flow);
    await flow.check();
    expect(seen).toEqual([
      { status: 'checking' },
      { status: 'downloading', version: '1.2.0', percent: null },
      { status: 'downloading', version: '1.2.0', percent: 0 },
      { status: 'downloading', version: '1.2.0', percent: 25 },
      { status: 'downloading', version: '1.2.0', percent: 100 },
      { status: 'ready', version: '1.2.0', notes: '도면 비교 개선' },
    ]);
    expect(lines).toEqual(['updater info v1.2.0 다운로드 완료 — 재시작 시 적용']);
  });

  it('shows no percent when the download length is unknown', async () => {
    const { bridge } = fakeHost({
      update_check: () => ({ version: '1.2.0', body: '' }),
      update_download: (_args, onEvent) => {
        onEvent?.({ event: 'Started', data: { contentLength: null } });
        onEvent?.({ event: 'Progress', data: { chunkLength: 500 } });
        expect(flow.state).toEqual({ status: 'downloading', version: '1.2.0', percent: null });
        return null;
      },
    });
    const flow = new UpdateFlow(bridge, recordingLog().log);
    await flow.check();
    expect(flow.state.status).toBe('ready');
  });

  it.each([
    ['the check', { update_check: () => Promise.reject(new Error('HTTP 404')) }, 'HTTP 404'],
    [
      'the download',
      {
        update_check: () => ({ version: '1.2.0', body: '' }),
        update_download: () => Promise.reject(new Error('업데이트 서명이 올바르지 않습니다')),
      },
      '업데이트 서명이 올바르지 않습니다',
    ],
  ])('a failure of %s is logged and returns to idle', async (_name, handlers, message) => {
    const { bridge } = fakeHost(handlers as Partial<Record<DesktopCommand, Handler>>);
    const { log, lines } = recordingLog();
    const flow = new UpdateFlow(bridge, log);
    await flow.check();
    expect(flow.state).toEqual({ status: 'idle' });
    expect(lines).toEqual([`updater warn 업데이트 확인 실패(비치명적): ${message}`]);
  });

  it('skips scheduled checks while an update is downloading or ready', async () => {
    let finishDownload: () => void = () => undefined;
    const { bridge, calls } = fakeHost({
      update_check: () => ({ version: '2.0.0', body: '' }),
      update_download: () => new Promise<null>((resolve) => (finishDownload = () => resolve(null))),
    });
    const flow = new UpdateFlow(bridge, recordingLog().log);
    flow.start();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(flow.state.status).toBe('downloading');
    finishDownload();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(flow.state.status).toBe('ready');
    expect(calls.filter((c) => c === 'update_check')).toHaveLength(1);
    flow.stop();
  });

  it('installs then restarts; an install failure is logged, drops the update and returns to idle', async () => {
    let installFails = false;
    const { bridge, calls } = fakeHost({
      update_check: () => ({ version: '2.0.0', body: '' }),
      update_download: () => null,
      update_install: () => (installFails ? Promise.reject(new Error('disk full')) : null),
      process_restart: () => null,
    });
    const { log, lines } = recordingLog();
    const flow = new UpdateFlow(bridge, log);
    await flow.check();
    await flow.restartToUpdate();
    expect(calls.slice(-2)).toEqual(['update_install', 'process_restart']);

    installFails = true;
    await flow.restartToUpdate();
    expect(lines.at(-1)).toBe('updater warn 설치/재시작 실패: disk full');
    expect(flow.state).toEqual({ status: 'idle' });
    const before = calls.length;
    await flow.restartToUpdate();
    expect(calls).toHaveLength(before);
  });
});

describe('update chrome texts', () => {
  const ko: Translate = (key, vars) => translate('ko', key, vars);
  const en: Translate = (key, vars) => translate('en', key, vars);
  it.each([
    [downloadBadgeText(ko, null), '업데이트 내려받는 중…'],
    [downloadBadgeText(ko, 42), '업데이트 내려받는 중 42%'],
    [restartButtonText(ko, '1.2.0'), '재시작하여 업데이트 · v1.2.0'],
    [downloadBadgeText(en, 42), 'Downloading update 42%'],
    [restartButtonText(en, '1.2.0'), 'Restart to update · v1.2.0'],
  ])('%s', (text, expected) => {
    expect(text).toBe(expected);
  });
});
