import { describe, expect, it } from 'vitest';
import { assistantConfig, grantLabel, isWriteScope, SCOPES, tokenState } from './agentModel';

describe('token state', () => {
  const now = Date.parse('2026-12-17T12:00:00Z');
  it.each([
    [{ revoked_at: '2026-12-01T00:00:00Z', expires_at: '2027-01-01T00:00:00Z' }, 'revoked'],
    [{ revoked_at: '2026-12-01T00:00:00Z', expires_at: '2026-01-01T00:00:00Z' }, 'revoked'],
    [{ revoked_at: null, expires_at: '2026-12-17T11:59:59Z' }, 'expired'],
    [{ revoked_at: null, expires_at: '2026-12-17T12:00:01Z' }, 'active'],
    [{ revoked_at: null, expires_at: 'not a date' }, 'active'],
  ])('%j is %s', (token, state) => {
    expect(tokenState(token, now)).toBe(state);
  });
});

describe('scopes and grants', () => {
  it('lists the fifteen scopes, the writing ones by their suffix', () => {
    expect(SCOPES).toHaveLength(15);
    expect(SCOPES.filter(isWriteScope)).toEqual(['sheet:write', 'markup:write', 'rfi:draft', 'notify:draft', 'impacts:draft']);
  });

  it('names a grant by its project, else by the start of its id', () => {
    const names = new Map([['p-1', '현장 A']]);
    expect(grantLabel({ project_id: 'p-1' }, names)).toBe('현장 A');
    expect(grantLabel({ project_id: '0123456789abcdef' }, names)).toBe('01234567');
  });
});

describe('assistant configuration', () => {
  it('points at the server’s own endpoint with the token as a bearer header and runs nothing', () => {
    const config = JSON.parse(assistantConfig('https://vd.example.com/', 'vdt_abc')) as {
      mcpServers: { veridraft: Record<string, unknown> };
    };
    expect(config.mcpServers.veridraft).toEqual({
      type: 'http',
      url: 'https://vd.example.com/mcp',
      headers: { Authorization: 'Bearer vdt_abc' },
    });
    expect(config.mcpServers.veridraft).not.toHaveProperty('command');
  });
});
