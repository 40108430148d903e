import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { useBackend } from './fixture';

const backend = useBackend();

describe('server functions', () => {
  it('accepts anonymous error reports (their link tokens are removed before storing)', async () => {
    const anon = backend.anon();
    const { data, error } = await anon.functions.invoke('error-ingest', {
      body: {
        session_id: 's1',
        bundle_hash: 'abc',
        events: [
          { message: 'failed at /share/SECRETSHARE1/view', url: 'https://x.example/external/SECRETEXT?token=SECRETQ&a=1' },
          { stack: 'GET /quote/SECRETQUOTE#access_token=SECRETAT' },
        ],
      },
    });
    expect(error).toBeNull();
    expect(data).toEqual({ stored: 2 });
  });

  it('caps error report size and rate', async () => {
    const anon = backend.anon();
    const big = await anon.functions.invoke('error-ingest', { body: { events: [{ message: 'x'.repeat(70 * 1024) }] } });
    expect(big.error).toBeTruthy();
    const statuses: number[] = [];
    for (let i = 0; i < 35; i++) {
      const response = await fetch(`${backend.url}/functions/v1/error-ingest`, {
        method: 'POST',
        headers: { apikey: backend.publishableKey, 'content-type': 'application/json' },
        body: JSON.stringify({ events: [] }),
      });
      statuses.push(response.status);
    }
    expect(statuses).toContain(429);
  });

  it('sends the welcome mail once per user', async () => {
    const user = await backend.user('Lee');
    const first = await user.client.functions.invoke('send-welcome-email', { body: {} });
    const second = await user.client.functions.invoke('send-welcome-email', { body: {} });
    expect(first.data).toEqual({ sent: true });
    expect(second.data).toMatchObject({ sent: false });
    const mails = readdirSync(join(backend.server.dataDir, 'outbox')).filter((name) => name.endsWith('.eml'));
    expect(mails).toHaveLength(1);
    const anonymous = await backend.anon().functions.invoke('send-welcome-email', { body: {} });
    expect(anonymous.error).toBeTruthy();
  });
});
