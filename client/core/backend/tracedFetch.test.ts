import { describe, expect, it } from 'vitest';
import { failedRequest } from './tracedFetch';

const answer = (status: number, id: string | null = 'Req123') => ({ status, headers: new Headers(id ? { 'X-Request-Id': id } : {}) });

describe('failedRequest', () => {
  it.each([
    [200, false],
    [404, false],
    [401, false],
    [409, false],
    [413, true],
    [429, true],
    [500, true],
    [503, true],
  ])('status %i is logged: %s', (status, logged) => {
    expect(failedRequest('GET', 'http://h/rest/v1/sheets?id=eq.1', answer(status)) !== null).toBe(logged);
  });

  it('keeps the request id and leaves link tokens out of the route', () => {
    const failed = failedRequest('POST', 'http://h/functions/v1/external-upload?token=secret-value', answer(500));
    expect(failed).toMatchObject({ method: 'POST', status: 500, requestId: 'Req123' });
    expect(failed?.route).not.toContain('secret-value');
  });
});
