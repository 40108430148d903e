import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it, vi } from 'vitest';
import { LangProvider } from '../i18n/i18n';
import type { DesktopBridge, UpdateDownloadEvent } from '../platform/desktopBridge';
import { DesktopChrome, RestartToUpdateButton } from './DesktopChrome';
import { UpdateFlow } from './updateFlow';

const quietLog = { info: () => undefined, warn: () => undefined };

// A host offering v1.4.0 whose download stops after `stopAt` of 200 bytes (or finishes).
function offeringHost(stopAt: number | null): DesktopBridge {
  return {
    invoke: (command: string, _args: unknown, onEvent?: (event: UpdateDownloadEvent) => void) => {
      if (command === 'update_check') return Promise.resolve({ version: '1.4.0', body: '마크업 속도 개선' });
      if (command === 'update_download') {
        onEvent?.({ event: 'Started', data: { contentLength: 200 } });
        if (stopAt === null) return Promise.resolve(null);
        onEvent?.({ event: 'Progress', data: { chunkLength: stopAt } });
        return new Promise(() => undefined);
      }
      return Promise.resolve(null);
    },
  } as unknown as DesktopBridge;
}

describe('desktop chrome', () => {
  it('shows the download badge with its percent', async () => {
    const flow = new UpdateFlow(offeringHost(73), quietLog);
    void flow.check();
    await vi.waitFor(() => expect(flow.state).toMatchObject({ status: 'downloading', percent: 37 }));
    expect(renderToStaticMarkup(<DesktopChrome flow={flow} />)).toContain('>업데이트 내려받는 중 37%</div>');
  });

  it('offers the restart with the version and the release notes as tooltip', async () => {
    const flow = new UpdateFlow(offeringHost(null), quietLog);
    await flow.check();
    const html = renderToStaticMarkup(<DesktopChrome flow={flow} />);
    expect(html).toContain('title="마크업 속도 개선"');
    expect(html).toContain('>재시작하여 업데이트 · v1.4.0</button>');
  });

  it('speaks the shell’s language', async () => {
    const flow = new UpdateFlow(offeringHost(null), quietLog);
    await flow.check();
    const html = renderToStaticMarkup(
      <LangProvider lang="en">
        <DesktopChrome flow={flow} />
      </LangProvider>,
    );
    expect(html).toContain('>Restart to update · v1.4.0</button>');
  });

  it('shows nothing while idle or outside the desktop', () => {
    expect(renderToStaticMarkup(<DesktopChrome flow={new UpdateFlow(offeringHost(null), quietLog)} />)).toBe('');
    expect(renderToStaticMarkup(<RestartToUpdateButton flow={null} />)).toBe('');
  });
});
