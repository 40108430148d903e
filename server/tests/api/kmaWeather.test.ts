// The "kma-weather" function against a loopback fake of the national weather service's
// ultra-short-term forecast (its published JSON answer and its gateway's XML key error): the
// site's grid point is asked for, the sky and precipitation codes become the form's five texts,
// and an outage, a refused key, a bad location and a missing key are told apart.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useBackend, type Backend, type TestUser } from './fixture';

interface FakeAnswer {
  status: number;
  body: string;
}
let answer: FakeAnswer;
const asked: URL[] = [];
let fake: Server;
const configured = { args: [] as string[] };

function forecast(values: Record<string, string>, resultCode = '00'): FakeAnswer {
  const item = Object.entries(values).flatMap(([category, value]) => [
    // A later hour first: the function takes the earliest forecast hour of each category.
    {
      baseDate: '20261217',
      baseTime: '0830',
      category,
      fcstDate: '20261217',
      fcstTime: '1000',
      fcstValue: category === 'T1H' ? '-9' : '4',
      nx: 60,
      ny: 127,
    },
    {
      baseDate: '20261217',
      baseTime: '0830',
      category,
      fcstDate: '20261217',
      fcstTime: '0900',
      fcstValue: value,
      nx: 60,
      ny: 127,
    },
  ]);
  return {
    status: 200,
    body: JSON.stringify({
      response: {
        header: {
          resultCode,
          resultMsg: resultCode === '00' ? 'NORMAL_SERVICE' : 'NO_DATA',
        },
        body: {
          dataType: 'JSON',
          items: { item },
          pageNo: 1,
          numOfRows: 60,
          totalCount: item.length,
        },
      },
    }),
  };
}

const KEY_ERROR =
  '<OpenAPI_ServiceResponse><cmmMsgHeader><errMsg>SERVICE ERROR</errMsg>' +
  '<returnAuthMsg>SERVICE_KEY_IS_NOT_REGISTERED_ERROR</returnAuthMsg><returnReasonCode>30</returnReasonCode>' +
  '</cmmMsgHeader></OpenAPI_ServiceResponse>';

beforeAll(async () => {
  fake = createServer((request, response) => {
    asked.push(new URL(request.url ?? '/', 'http://fake'));
    response.writeHead(answer.status, {
      'content-type': answer.body.startsWith('<') ? 'text/xml' : 'application/json',
    });
    response.end(answer.body);
  });
  await new Promise<void>((resolve) => fake.listen(0, '127.0.0.1', resolve));
  const { port } = fake.address() as AddressInfo;
  configured.args.push('--kma-service-key', 'test+key/==', '--kma-base-url', `http://127.0.0.1:${port}/VilageFcstInfoService_2.0`);
});
afterAll(() => new Promise<void>((resolve) => fake.close(() => resolve())));

const withKey = useBackend(configured);
const withoutKey = useBackend();

const SEOUL = { lat: 37.5635694, lng: 126.9800083 };

// One account per server: signing up hashes a password, which is slow on purpose.
const users = new Map<Backend, Promise<TestUser>>();
async function weather(backend: Backend, body: Record<string, unknown>) {
  if (!users.has(backend)) users.set(backend, backend.user());
  const user = await users.get(backend)!;
  const { data, error } = await user.client.functions.invoke('kma-weather', {
    body,
  });
  if (error) throw new Error(`invoke: ${error.message}`);
  return data as Record<string, unknown>;
}

describe('kma-weather', () => {
  it.each([
    ['1', '0', '맑음', 'Clear'],
    ['3', '0', '흐림', 'Cloudy'],
    ['4', '0', '흐림', 'Cloudy'],
    ['4', '1', '비', 'Rain'],
    ['1', '5', '비', 'Rain'],
    ['4', '3', '눈', 'Snow'],
    ['4', '7', '눈', 'Snow'],
    ['4', '2', '기타', 'Other'],
  ])('sky %s, precipitation %s → %s / %s', async (sky, pty, korean, english) => {
    answer = forecast({ SKY: sky, PTY: pty, T1H: '12.5' });
    expect(await weather(withKey, SEOUL)).toMatchObject({
      configured: true,
      weather: korean,
      temperature: '12.5℃',
      nx: 60,
      ny: 127,
    });
    expect(await weather(withKey, { ...SEOUL, lang: 'en' })).toMatchObject({
      weather: english,
    });
  });

  it("asks for the site's grid point with the operator's key", async () => {
    answer = forecast({ SKY: '1', PTY: '0' });
    asked.length = 0;
    await weather(withKey, { lat: 35.1770194, lng: 129.0769528 });
    const url = asked.at(-1)!;
    expect(url.pathname).toBe('/VilageFcstInfoService_2.0/getUltraSrtFcst');
    expect(Object.fromEntries(url.searchParams)).toMatchObject({
      serviceKey: 'test+key/==',
      nx: '98',
      ny: '76',
      dataType: 'JSON',
    });
    expect(url.searchParams.get('base_time')).toMatch(/^\d\d30$/);
  });

  it.each<[string, () => FakeAnswer, Record<string, unknown>, string]>([
    ['the service is down', () => ({ status: 503, body: 'Service Unavailable' }), SEOUL, 'service_unavailable'],
    ['the service has no forecast', () => forecast({}, '03'), SEOUL, 'service_unavailable'],
    ['the key is refused', () => ({ status: 200, body: KEY_ERROR }), SEOUL, 'key_rejected'],
    ['the site is outside the grid', () => forecast({ SKY: '1' }), { lat: 51.5, lng: -0.12 }, 'bad_location'],
    ['the site has no coordinates', () => forecast({ SKY: '1' }), {}, 'bad_location'],
  ])('when %s it says so', async (_case, fakeAnswer, body, error) => {
    answer = fakeAnswer();
    const result = await weather(withKey, body);
    expect(result).toMatchObject({ configured: true, error });
    expect(result.weather).toBeUndefined();
  });

  it('without a key it answers configured: false; anonymous callers are refused', async () => {
    expect(await weather(withoutKey, SEOUL)).toEqual({
      configured: false,
      error: 'not_configured',
    });
    const anonymous = await withKey.anon().functions.invoke('kma-weather', { body: SEOUL });
    expect(anonymous.error).not.toBeNull();
  });
});
