// The AI proxy (/api/ax/*) against a loopback fake of an OpenAI-compatible chat-completions
// endpoint: canned, malformed and slow answers; every answer field checked before it reaches a
// client; 503 without a provider except for the built-in analyser; time-out, size and rate limits;
// a signed-in user's token required.
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useBackend, type Backend, type TestUser } from './fixture';

const MODEL_KEY = 'sk-test-secret-4711';
type Reply = { status?: number; content?: string; raw?: string; delayMs?: number };
let reply: Reply = {};
const asked: Array<{ headers: IncomingMessage['headers']; body: Record<string, unknown> }> = [];
let fake: Server;
const configured = { args: [] as string[] };

beforeAll(async () => {
  fake = createServer((request, response) => {
    let text = '';
    request.on('data', (chunk: Buffer) => (text += chunk.toString()));
    request.on('end', () => {
      asked.push({ headers: request.headers, body: JSON.parse(text) as Record<string, unknown> });
      const { status = 200, content = '{}', raw, delayMs = 0 } = reply;
      setTimeout(() => {
        if (response.destroyed) return;
        response.writeHead(status, { 'content-type': 'application/json' });
        response.end(raw ?? JSON.stringify({ choices: [{ message: { role: 'assistant', content } }] }));
      }, delayMs);
    });
  });
  await new Promise<void>((resolve) => fake.listen(0, '127.0.0.1', resolve));
  const { port } = fake.address() as AddressInfo;
  configured.args.push(
    '--ai-url',
    `http://127.0.0.1:${port}/v1/chat/completions`,
    '--ai-key',
    MODEL_KEY,
    '--ai-model',
    'vision-test',
    '--ai-timeout-seconds',
    '1',
    '--ai-max-request-bytes',
    '200000',
    '--ai-requests-per-minute',
    '6',
  );
});
afterAll(() => new Promise<void>((resolve) => fake.close(() => resolve())));

const withModel = useBackend(configured);
const withoutModel = useBackend();

function post(backend: Backend, route: string, body: unknown, token?: string): Promise<Response> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  return fetch(`${backend.url}/api/ax/${route}`, { method: 'POST', headers, body: JSON.stringify(body) });
}

async function json(response: Response): Promise<Record<string, unknown>> {
  return (await response.json()) as Record<string, unknown>;
}

const PAGE = { pageImageBase64: 'AAAA', pageSizePt: { width: 1000, height: 700 } };
const square = (x: number, y: number, s = 0.1) => [
  { x, y },
  { x: x + s, y },
  { x: x + s, y: y + s },
  { x, y: y + s },
];

describe('the AI proxy with a model provider', () => {
  let user: TestUser;
  beforeAll(async () => {
    user = await withModel.user();
  });

  it('forwards a measurement with the provider key and gives back a checked suggestion', async () => {
    reply = {
      content: JSON.stringify({
        suggestion: {
          id: 'model-id',
          status: 'accepted',
          confidence: 0.82,
          result: { valueInSqm: 42.5, unit: 'acre', displayText: '42.50 ㎡' },
          evidence: { label: '거실', polygon: square(0.2, 0.2) },
        },
      }),
    };
    const response = await post(withModel, 'measure', { ...PAGE, regionPolygon: square(0.1, 0.1, 0.5), userPrompt: '면적' }, user.token);
    expect(response.status).toBe(200);
    const body = await json(response);
    const suggestion = body.suggestion as Record<string, unknown>;
    expect(suggestion).toMatchObject({ status: 'pending', confidence: 0.82, prompt: '면적', result: { valueInSqm: 42.5, unit: 'sqm' } });
    expect(suggestion.id).not.toBe('model-id');
    expect(body.dropped).toBe(1); // the unknown unit
    const sent = asked.at(-1)!;
    expect(sent.headers.authorization).toBe(`Bearer ${MODEL_KEY}`);
    expect(sent.body.model).toBe('vision-test');
    expect(JSON.stringify(sent.body)).toContain('data:image/jpeg;base64,AAAA');
  });

  it('drops findings and fields that fail the checks, and counts them', async () => {
    const good = { region: square(0.3, 0.3), category: 'mismatch', severity: 'error', description: '치수 불일치', confidence: 0.7 };
    reply = {
      content: JSON.stringify({
        findings: [
          { ...good, outputType: '모순', kdsRef: { clause: 'KDS 14 20 50 4.3', version: '2022' }, requiresEngineerReview: true },
          { ...good, outputType: 'verdict', evidence: { summary: '근거', sources: [{ label: 'A', value: '1' }, { label: 3 }] } },
          { ...good, region: [{ x: 1.4, y: 0.2 }] },
          { ...good, severity: 'fatal' },
          { ...good, category: 'safe' },
          { ...good, confidence: 1.5 },
          { ...good, description: '' },
        ],
      }),
    };
    const body = await json(await post(withModel, 'review', { afterImageBase64: 'AAAA', mode: 'consistency', pageSizePt: PAGE.pageSizePt }, user.token));
    const findings = body.findings as Array<Record<string, unknown>>;
    expect(findings).toHaveLength(2);
    expect(findings[0]).toMatchObject({ status: 'pending', outputType: '모순', kdsRef: { clause: 'KDS 14 20 50 4.3' }, requiresEngineerReview: true });
    expect(findings[1]).not.toHaveProperty('outputType');
    expect(findings[1]!.evidence).toEqual({ summary: '근거', sources: [{ label: 'A', value: '1' }] });
    expect(typeof findings[0]!.createdAt).toBe('string');
    // Five findings, the bad output type and the bad source.
    expect(body.dropped).toBe(7);
  });

  it('answers questions with their locations checked', async () => {
    reply = {
      content:
        '```json\n' +
        JSON.stringify({
          answer: {
            answer: '출입문은 두 곳입니다.',
            confidence: 0.6,
            locations: [
              { point: { x: 0.5, y: 0.5 }, label: 'D1' },
              { point: { x: -1, y: 0.5 }, label: 'off' },
            ],
          },
        }) +
        '\n```',
    };
    const body = await json(await post(withModel, 'qa', { ...PAGE, question: '출입문은 몇 곳?' }, user.token));
    expect(body.answer).toMatchObject({ question: '출입문은 몇 곳?', answer: '출입문은 두 곳입니다.', locations: [{ label: 'D1' }] });
    expect(body.dropped).toBe(1);
  });

  it('refuses malformed, failing and slow model answers with their own codes', async () => {
    const cases: Array<[Reply, number, string]> = [
      [{ content: 'I cannot read this drawing.' }, 502, 'AX_MALFORMED_ANSWER'],
      [{ content: JSON.stringify({ answer: { answer: 'x', confidence: 'high' } }) }, 502, 'AX_MALFORMED_ANSWER'],
      [{ raw: '<html>oops</html>' }, 502, 'AX_MALFORMED_ANSWER'],
      [{ status: 500, raw: '{"error":"overloaded"}' }, 502, 'AX_PROVIDER_ERROR'],
      [{ content: '{}', delayMs: 2500 }, 504, 'AX_TIMEOUT'],
    ];
    const tester = await withModel.user();
    for (const [given, status, code] of cases) {
      reply = given;
      const response = await post(withModel, 'qa', { ...PAGE, question: '?' }, tester.token);
      expect(response.status, code).toBe(status);
      expect((await json(response)).code).toBe(code);
    }
  });

  it('checks the model regions of an analysis against the drawing lines', async () => {
    reply = {
      content: JSON.stringify({
        analysis: {
          scale: '1:100',
          scaleConfidence: 0.9,
          regions: [
            { id: 'deck', label: '슬래브', polygon: square(0.1, 0.1), areaSqm: 20, confidence: 0.8, dimensionsUsed: ['4000'] },
            { id: 'ghost', label: '유령', polygon: square(0.6, 0.6), areaSqm: 20, confidence: 0.8 },
          ],
          primary: { regionId: 'ghost', areaSqm: 20, volumeM3: 4.8, thicknessM: 0.24, confidence: 0.8, evidence: '' },
        },
      }),
    };
    // Lines along the first square only (page units).
    const segments = [100, 70, 200, 70, 200, 70, 200, 140, 200, 140, 100, 140, 100, 140, 100, 70];
    const body = await json(await post(withModel, 'analyze', { ...PAGE, segments }, user.token));
    expect(body.analyser).toBe('model');
    const analysis = body.analysis as Record<string, unknown>;
    expect(analysis.regions).toMatchObject([{ id: 'r1', label: '슬래브' }]);
    expect(analysis).not.toHaveProperty('primary');
    expect(body.dropped).toBe(2);
  });

  it('limits the body size and the requests per user', async () => {
    const tester = await withModel.user();
    const large = await post(withModel, 'qa', { ...PAGE, pageImageBase64: 'A'.repeat(250_000), question: '?' }, tester.token);
    expect(large.status).toBe(413);
    reply = { content: JSON.stringify({ answer: { answer: '네', confidence: 0.5 } }) };
    const statuses: number[] = [];
    for (let i = 0; i < 7; i++) statuses.push((await post(withModel, 'qa', { ...PAGE, question: '?' }, tester.token)).status);
    // Six a minute; the refused large body was not one of them.
    expect(statuses).toEqual([200, 200, 200, 200, 200, 200, 429]);
    // Another user is not held back.
    expect((await post(withModel, 'qa', { ...PAGE, question: '?' }, user.token)).status).toBe(200);
  });

  it('requires a signed-in user and keeps the key and the drawings out of the log', async () => {
    expect((await post(withModel, 'qa', { ...PAGE, question: '?' })).status).toBe(401);
    expect((await post(withModel, 'qa', { ...PAGE, question: '?' }, withModel.publishableKey)).status).toBe(401);
    expect((await post(withModel, 'qa', { ...PAGE, question: '?' }, 'not.a.token')).status).toBe(401);
    const log = withModel.server.output();
    expect(log).toContain(`[ai] qa by ${user.id}`);
    expect(log).not.toContain(MODEL_KEY);
    expect(log).not.toContain('출입문');
  });
});

describe('the AI proxy without a model provider', () => {
  let user: TestUser;
  beforeAll(async () => {
    user = await withoutModel.user();
  });

  it('answers 503 for the model routes', async () => {
    for (const route of ['measure', 'review', 'qa']) {
      const response = await post(withoutModel, route, { ...PAGE, question: '?' }, user.token);
      expect(response.status, route).toBe(503);
      expect((await json(response)).code).toBe('AX_NOT_CONFIGURED');
    }
  });

  it('answers analyses with the built-in analyser from text runs and lines', async () => {
    // A 100 × 100 pt room named 거실 on a 1:100 sheet with a two-field title block.
    const segments = [100, 100, 200, 100, 200, 100, 200, 200, 200, 200, 100, 200, 100, 200, 100, 100];
    const textRuns = [
      { text: '거실', x: 140, y: 145, width: 20, height: 10 },
      { text: '축척', x: 800, y: 600, width: 20, height: 10 },
      { text: '1:100', x: 850, y: 600, width: 30, height: 10 },
      { text: '도면명', x: 800, y: 620, width: 30, height: 10 },
    ];
    const response = await post(withoutModel, 'analyze', { ...PAGE, textRuns, segments }, user.token);
    expect(response.status).toBe(200);
    const body = await json(response);
    expect(body.analyser).toBe('builtin');
    const analysis = body.analysis as {
      scale: string;
      scaleConfidence: number;
      regions: Array<{ label: string; areaSqm: number; confidence: number }>;
      primary: { regionId: string };
    };
    expect(analysis.scale).toBe('1:100');
    expect(analysis.scaleConfidence).toBeLessThan(0.8);
    expect(analysis.regions).toHaveLength(1);
    // 100 pt at 1:100 is 3528 mm.
    expect(analysis.regions[0]!.label).toBe('거실');
    expect(analysis.regions[0]!.areaSqm).toBeCloseTo(3.528 * 3.528, 1);
    expect(analysis.primary.regionId).toBe('r1');
  });
});
