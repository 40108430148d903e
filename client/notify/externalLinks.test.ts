import { describe, expect, it } from 'vitest';
import { linkState, viewKind, type TargetView } from './externalLinks';

const NOW = Date.parse('2026-12-17T09:00:00Z');
const LATER = '2026-12-24T09:00:00.000000Z';

describe('the state a link shows', () => {
  it.each([
    [{ revoked_at: null, expires_at: LATER, responded_at: null, used_at: null }, 'active'],
    [{ revoked_at: null, expires_at: LATER, responded_at: null, used_at: '2026-12-17T08:00:00Z' }, 'viewed'],
    [{ revoked_at: null, expires_at: LATER, responded_at: '2026-12-17T08:30:00Z', used_at: '2026-12-17T08:00:00Z' }, 'responded'],
    // Expiry at this very moment already counts.
    [{ revoked_at: null, expires_at: '2026-12-17T09:00:00Z', responded_at: null, used_at: null }, 'expired'],
    // A responded link revoked later shows revoked.
    [{ revoked_at: '2026-12-17T08:45:00Z', expires_at: LATER, responded_at: '2026-12-17T08:30:00Z', used_at: null }, 'revoked'],
  ])('%j is %s', (row, state) => {
    expect(linkState(row, NOW)).toBe(state);
  });
});

describe('the kind of a view', () => {
  it.each([
    [{ submittal: {}, issue: {} }, 'submittal'],
    [{ issue: {} }, 'issue'],
    [{ rfi: {} }, 'rfi'],
  ])('%j is a %s', (keys, kind) => {
    expect(viewKind({ token_scope: 'view', project_name: 'p', ...keys } as unknown as TargetView)).toBe(kind);
  });
});
