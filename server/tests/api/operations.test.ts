// What an operator reads: the metrics page (only from the allowed addresses) and the readiness
// check a load balancer asks, which names what failed.
import { renameSync, writeFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { useBackend } from './fixture';

// Loopback is a trusted proxy here, so a test can speak for another client address.
const backend = useBackend({ args: ['--trusted-proxy', '127.0.0.1', '--metrics-allow', '127.0.0.1,10.20.0.0/16'] });
const from = (address: string) => ({ headers: { 'X-Forwarded-For': address } });

describe('metrics', () => {
  it('counts answered requests by route and status, and reads the pool and realtime gauges', async () => {
    await backend.anon().from('projects').select('id');
    expect((await fetch(`${backend.url}/rest/v1/no_such_table`, { headers: { apikey: backend.publishableKey } })).status).toBe(404);
    const page = await fetch(`${backend.url}/metrics`);
    expect(page.status).toBe(200);
    expect(page.headers.get('content-type')).toMatch(/^text\/plain; version=0\.0\.4/);
    const text = await page.text();
    expect(text).toMatch(/^veridraft_http_requests_total\{route="\/rest\/v1",status="200"\} [1-9]\d*$/m);
    expect(text).toMatch(/^veridraft_http_requests_total\{route="\/rest\/v1",status="404"\} 1$/m);
    expect(text).toMatch(/^veridraft_http_request_seconds_bucket\{route="\/rest\/v1",le="\+Inf"\} \d+$/m);
    expect(text).toMatch(/^veridraft_db_transaction_seconds_count [1-9]\d*$/m);
    expect(text).toMatch(/^veridraft_db_pool_connections [1-9]\d*$/m);
    expect(text).toMatch(/^veridraft_realtime_sockets \d+$/m);
    expect(text).toMatch(/^veridraft_upload_quarantine_objects \d+$/m);
    expect(text).toMatch(/^veridraft_mail_outbox_files \d+$/m);
    expect(text).toMatch(/^# TYPE veridraft_mail_sent_total counter\nveridraft_mail_sent_total \d+$/m);
    // Paths with ids never become labels.
    expect(text).not.toContain('no_such_table');
  });

  it.each([
    ['an allowed block', '10.20.7.1', 200],
    ['any other address', '203.0.113.9', 404],
  ])('answers %s with %i', async (_case, address, status) => {
    expect((await fetch(`${backend.url}/metrics`, from(address))).status).toBe(status);
  });
});

describe('readiness', () => {
  it('is ready with a database and writable storage, and names the storage when it fails', async () => {
    const ready = await fetch(`${backend.url}/health/ready`);
    expect(ready.status).toBe(200);
    expect(await ready.json()).toEqual({ status: 'ready', database: 'ok', storage: 'ok' });

    // A file where the storage folder should be: nothing can be written there, even as root.
    const storage = join(backend.server.dataDir, 'storage');
    renameSync(storage, `${storage}.away`);
    writeFileSync(storage, 'not a folder');
    try {
      const failing = await fetch(`${backend.url}/health/ready`);
      expect(failing.status).toBe(503);
      expect(await failing.json()).toEqual({ status: 'unavailable', database: 'ok', storage: 'failed' });
    } finally {
      rmSync(storage);
      renameSync(`${storage}.away`, storage);
    }
    expect((await fetch(`${backend.url}/health/ready`)).status).toBe(200);
  });
});
