import { describe, expect, it } from 'vitest';
import { translate } from '../i18n/i18n';
import { relativeTime } from '../i18n/relativeTime';
import { buildProjectRecords } from './loadProjects';
import { AVATAR_COLORS, avatarColor, initialOf, mergeIdentities } from './memberIdentity';
import { setLabel, UNSORTED_SET_NAME } from './projectSummary';

describe('relative time', () => {
  const now = Date.parse('2026-03-10T12:00:00Z');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const MIN = 60_000;
  it.each([
    [null, '방금'],
    ['not a date', '방금'],
    [ago(-5 * MIN), '방금'], // in the future
    [ago(59_999), '방금'],
    [ago(MIN), '1분 전'],
    [ago(59 * MIN + 59_999), '59분 전'],
    [ago(60 * MIN), '1시간 전'],
    [ago(24 * 60 * MIN - 1), '23시간 전'],
    [ago(24 * 60 * MIN), '1일 전'],
    [ago(7 * 24 * 60 * MIN - 1), '6일 전'],
    [ago(7 * 24 * 60 * MIN), '1주 전'],
    [ago(20 * 24 * 60 * MIN), '2주 전'],
  ])('%s reads %s', (iso, text) => {
    expect(relativeTime(iso, now)).toBe(text);
  });
  it('follows the language', () => {
    expect(relativeTime(ago(3 * MIN), now, 'en')).toBe('3 min ago');
  });
});

describe('set label', () => {
  it('shows the stored unsorted name in the interface language and other names as stored', () => {
    const en = (key: Parameters<typeof translate>[1]) => translate('en', key);
    expect([UNSORTED_SET_NAME, '', '구조'].map((set) => setLabel(set, en))).toEqual(['Unsorted', 'Unsorted', '구조']);
    expect(setLabel(UNSORTED_SET_NAME, (key) => translate('ko', key))).toBe('미분류');
  });
});

describe('member identity', () => {
  it('hashes to the palette as an unsigned 32-bit value', () => {
    // Reference values of h = (h*31 + c) mod 2^32: "" → 0, "a" → 97, a long id overflows 32 bits.
    expect(avatarColor('')).toBe(AVATAR_COLORS[0]);
    expect(avatarColor('a')).toBe(AVATAR_COLORS[97 % 8]);
    let h = 0;
    const long = '8f14e45f-ceea-467f-a0e6-7f1f3a9c2b11';
    for (const ch of long) h = Number((BigInt(h) * 31n + BigInt(ch.charCodeAt(0))) % 2n ** 32n);
    expect(avatarColor(long)).toBe(AVATAR_COLORS[h % 8]);
  });

  it('takes the first character upper-cased, or "?"', () => {
    expect(['kim', '  이지은', '', '   '].map(initialOf)).toEqual(['K', '이', '?', '?']);
  });

  it('merges identities by user id: the first wins unless it has no name and a later one does', () => {
    const merged = mergeIdentities([
      { userId: 'u1', name: '', email: 'first@x' },
      { userId: 'u2', name: '박', email: 'b@x' },
      { userId: 'u1', name: '  ', email: 'blank@x' },
      { userId: 'u1', name: '김', email: 'named@x' },
      { userId: 'u1', name: '이', email: 'late@x' },
      { userId: 'u2', name: '최', email: 'c@x' },
    ]);
    expect(merged.get('u1')).toEqual({ userId: 'u1', name: '김', email: 'named@x' });
    expect(merged.get('u2')?.name).toBe('박');
  });
});

describe('project records', () => {
  it('joins members, invitees, sets and covers to their projects', () => {
    const [p] = buildProjectRecords(
      {
        projects: [{ id: 'p1', name: '현장', site: null, color: null, owner_id: 'other', updated_at: null, created_at: null }],
        sheetOverviews: [{ project_id: 'p1', sheet_count: 3, sets: [null, '구조', ''], cover_path: 'p1/thumb_s2.jpg' }],
        members: [
          { project_id: 'p1', user_id: 'me', role: 'editor', status: 'active' },
          { project_id: 'p1', user_id: 'abcdefghijk', role: 'viewer', status: 'active' },
          { project_id: 'p1', user_id: 'gone', role: 'viewer', status: 'removed' },
        ],
        invitations: [{ id: 'i1', project_id: 'p1', email: 'guest@site.kr', role: 'reviewer' }],
        identities: [],
        covers: new Map([['p1/thumb_s2.jpg', 'https://signed/2']]),
      },
      'me',
    );
    expect(p).toMatchObject({ site: '', color: '#0e9f6e', myRole: 'editor', sets: ['미분류', '구조'], sheetCount: 3, coverUrl: 'https://signed/2' });
    expect(p!.members.map((m) => [m.name, m.status, m.initial])).toEqual([
      ['나', 'active', '나'],
      ['abcdefgh', 'active', 'A'],
      ['guest', 'invited', 'G'],
    ]);
  });

  it('falls back to owner, then viewer, when the user has no member row', () => {
    const rows = [
      { id: 'mine', name: 'a', owner_id: 'me' },
      { id: 'theirs', name: 'b', owner_id: 'x' },
    ];
    const input = { projects: rows, sheetOverviews: [], members: [], invitations: [], identities: [], covers: new Map() };
    expect(buildProjectRecords(input, 'me').map((p) => p.myRole)).toEqual(['owner', 'viewer']);
  });
});
