import { describe, expect, it } from 'vitest';
import { applyPick, decodeMentions, encodeMentions, matchCandidates, mentionQueryAt, parseMentions, type MentionCandidate } from './mentions';

const KIM = '11111111-1111-4111-8111-111111111111';
const KIMBERLY = '22222222-2222-4222-8222-222222222222';
const CHUL = '33333333-3333-4333-8333-333333333333';
const CHULSU = '44444444-4444-4444-8444-444444444444';
const TEAM = '55555555-5555-4555-8555-555555555555';

describe('encodeMentions', () => {
  it.each([
    ['plain text stays', 'hello @nobody', [{ name: 'Kim', uuid: KIM }], 'hello @nobody'],
    ['one pick', 'see @Kim now', [{ name: 'Kim', uuid: KIM }], `see @[Kim](${KIM}) now`],
    ['every whole occurrence', '@Kim and @Kim', [{ name: 'Kim', uuid: KIM }], `@[Kim](${KIM}) and @[Kim](${KIM})`],
    ['"@Kim" inside an unpicked "@Kimberly" stays', '@Kimberly, @Kim', [{ name: 'Kim', uuid: KIM }], `@Kimberly, @[Kim](${KIM})`],
    [
      'both picked: the longer name first',
      '@Kimberly @Kim',
      [
        { name: 'Kim', uuid: KIM },
        { name: 'Kimberly', uuid: KIMBERLY },
      ],
      `@[Kimberly](${KIMBERLY}) @[Kim](${KIM})`,
    ],
    [
      'Korean given name and full name',
      '@김철수 확인 부탁, @김철 도',
      [
        { name: '김철', uuid: CHUL },
        { name: '김철수', uuid: CHULSU },
      ],
      `@[김철수](${CHULSU}) 확인 부탁, @[김철](${CHUL}) 도`,
    ],
    ['a name with a space', '@Kim Min-ji, hi', [{ name: 'Kim Min-ji', uuid: KIM }], `@[Kim Min-ji](${KIM}), hi`],
    ['a group at the end', 'to @감리단', [{ name: '감리단', uuid: TEAM }], `to @[감리단](${TEAM})`],
    [
      'picks without a name or id and duplicates are dropped',
      '@Kim',
      [
        { name: '', uuid: KIM },
        { name: 'Kim', uuid: '' },
        { name: 'Kim', uuid: KIM },
        { name: 'Kim', uuid: KIM },
      ],
      `@[Kim](${KIM})`,
    ],
  ])('%s', (_label, text, picks, encoded) => {
    expect(encodeMentions(text, picks)).toBe(encoded);
  });

  it('round-trips through parseMentions', () => {
    const body = encodeMentions('hi @Kim!', [{ name: 'Kim', uuid: KIM }]);
    expect(parseMentions(body)).toEqual([
      { type: 'text', text: 'hi ' },
      { type: 'mention', name: 'Kim', uuid: KIM },
      { type: 'text', text: '!' },
    ]);
  });
});

describe('mentionQueryAt', () => {
  it.each([
    ['@ki', 3, { query: 'ki', start: 0 }],
    ['hello @ki', 9, { query: 'ki', start: 6 }],
    ['mail@ki', 7, null],
    ['@ki there', 9, null],
    ['hello @', 7, { query: '', start: 6 }],
  ])('%s at %d', (text, caret, expected) => {
    expect(mentionQueryAt(text, caret)).toEqual(expected);
  });
});

describe('candidates and picking', () => {
  const candidates: MentionCandidate[] = [
    { kind: 'group', id: TEAM, name: '감리단', hint: '3명' },
    { kind: 'user', id: KIM, name: 'Kim', hint: 'kim@example.com' },
    { kind: 'user', id: KIMBERLY, name: 'Kimberly', hint: 'kb@example.com' },
    { kind: 'user', id: CHUL, name: '김철', hint: 'chul@site.kr' },
  ];
  it('matches name or e-mail without case, leaves out the current user', () => {
    expect(matchCandidates(candidates, 'KI', KIM).map((c) => c.name)).toEqual(['Kimberly']);
    expect(matchCandidates(candidates, 'site', null).map((c) => c.name)).toEqual(['김철']);
    expect(matchCandidates(candidates, '', null)).toHaveLength(4);
  });
  it('replaces the query by the sanitised name and a space', () => {
    const odd: MentionCandidate = { kind: 'user', id: KIM, name: 'Kim (PM)\n[site]', hint: '' };
    expect(applyPick('hi @ki', 3, 6, odd)).toEqual({ text: 'hi @Kim PM site ', caret: 16 });
  });
});

describe('decodeMentions', () => {
  const a = '0a1b2c3d-0000-4000-8000-00000000000a';
  const b = '0a1b2c3d-0000-4000-8000-00000000000b';
  it.each([
    ['plain text', '기초 배근 확인', '기초 배근 확인', 0],
    ['two members, one twice', `@[김소장](${a}) 확인 후 @[김소](${b}) 님께, @[김소장](${a})`, '@김소장 확인 후 @김소 님께, @김소장', 2],
  ])('%s: edited text and back to the stored body', (_name, body, text, picks) => {
    const decoded = decodeMentions(body);
    expect(decoded.text).toBe(text);
    expect(decoded.picks).toHaveLength(picks);
    expect(encodeMentions(decoded.text, decoded.picks)).toBe(body);
  });
});
