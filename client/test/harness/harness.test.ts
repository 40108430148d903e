import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startPostgres, type RunningPostgres } from './postgres';
import { startServer, type RunningServer } from './server';

describe('veridraft-server harness', () => {
  let server: RunningServer;
  beforeAll(async () => {
    server = await startServer();
  });
  afterAll(() => server.stop());

  it('serves the client entry page with the content security policy', async () => {
    const response = await fetch(`${server.url}/`);
    expect(response.status).toBe(200);
    const csp = response.headers.get('content-security-policy') ?? '';
    expect(csp).toContain("script-src 'self' 'wasm-unsafe-eval'");
    expect(csp).toContain(`connect-src 'self' ${server.url}`);
    expect(await response.text()).toContain('베리드래프트 — 한국형 건설 도면 마크업·협업 플랫폼');
  });

  it('answers client routes with the entry page and unknown assets with 404', async () => {
    const route = await fetch(`${server.url}/projects/00000000-0000-0000-0000-000000000000`);
    expect(route.status).toBe(200);
    expect(route.headers.get('content-type')).toContain('text/html');
    const asset = await fetch(`${server.url}/assets/missing-123.js`);
    expect(asset.status).toBe(404);
    expect(await asset.json()).toMatchObject({ code: '404', message: 'Not found' });
  });

  it('refuses an oversized body and keeps serving', async () => {
    const big = await fetch(`${server.url}/`, { method: 'POST', body: 'x'.repeat(65 * 1024 * 1024) }).catch(() => null);
    if (big) expect(big.status).toBe(413);
    expect((await fetch(`${server.url}/`)).status).toBe(200);
    // Building and sending 65 MB is slow on a busy machine.
  }, 30_000);
});

describe('throw-away PostgreSQL', () => {
  let pg: RunningPostgres;
  beforeAll(async () => {
    pg = await startPostgres();
  }, 120_000);
  afterAll(() => pg?.stop());

  it('starts a cluster that answers queries on its own port', () => {
    expect(pg.url).toMatch(/^postgres:\/\/postgres@127\.0\.0\.1:\d+\/veridraft$/);
    expect(pg.psql('SELECT 40 + 2;').trim()).toBe('42');
  });
});
