import { describe, expect, it } from 'vitest';
import { translate } from '../core/i18n/i18n';
import { kindLook, NOTIFICATION_KINDS } from './notificationKinds';
import { badgeText, referenceOf, targetOf, type NotificationRow } from './notificationTarget';
import { notificationAge } from './notificationTime';

function row(fields: Partial<NotificationRow>): NotificationRow {
  return {
    id: 'n1',
    kind: 'mention',
    created_at: null,
    read_at: null,
    project_id: 'p1',
    plan_sheet_id: null,
    sheet_id: null,
    issue_id: null,
    rfi_id: null,
    submittal_id: null,
    channel_id: null,
    message_id: null,
    plan_recipient_id: null,
    plan_subject: null,
    plan_body: null,
    ...fields,
  };
}

const refText = (r: NotificationRow, detail?: Parameters<typeof referenceOf>[1]) => {
  const ref = referenceOf(r, detail);
  return [translate('ko', ref.key, ref.vars), ref.known] as const;
};

describe('targets and references', () => {
  it.each([
    ['plan sheet wins over an issue', row({ plan_sheet_id: 's1', issue_id: 'i1' }), { kind: 'sheet', id: 's1' }],
    ['sheet', row({ sheet_id: 's2', rfi_id: 'r1' }), { kind: 'sheet', id: 's2' }],
    ['rfi before submittal', row({ rfi_id: 'r1', submittal_id: 'm1' }), { kind: 'rfi', id: 'r1' }],
    ['channel last', row({ channel_id: 'c1' }), { kind: 'channel', id: 'c1' }],
    ['nothing', row({}), null],
  ])('%s', (_label, r, target) => {
    expect(targetOf(r)).toEqual(target);
  });

  it.each([
    ['issue with a number', row({ issue_id: 'i1' }), { number: 12, title: 'Crack' }, ['검측 #12', true]],
    ['issue not found', row({ issue_id: 'i1' }), undefined, ['검측 #?', false]],
    ['no target reads as an issue', row({}), undefined, ['검측 #?', false]],
    ['rfi', row({ rfi_id: 'r1' }), { number: 3, title: 'Q' }, ['정보요청 #3', true]],
    ['submittal unknown', row({ submittal_id: 'm1' }), undefined, ['제출물 #?', false]],
    ['sheet: the word, the name follows', row({ sheet_id: 's1' }), { number: null, title: 'A-101' }, ['도면', false]],
    ['channel', row({ channel_id: 'c1' }), undefined, ['채팅', true]],
    ['dm whether the channel is known or not', row({ kind: 'dm', channel_id: 'c1' }), undefined, ['다이렉트 메시지', true]],
  ])('%s', (_label, r, detail, expected) => {
    expect(refText(r, detail)).toEqual(expected);
  });

  it('shows unknown kinds as "created"', () => {
    expect(kindLook('foo')).toBe(NOTIFICATION_KINDS.created);
    expect(translate('ko', kindLook('foo').label)).toBe('새 검측');
  });

  it.each([
    [0, null],
    [1, '1'],
    [9, '9'],
    [12, '9+'],
  ])('badge for %d unread', (n, text) => {
    expect(badgeText(n)).toBe(text);
  });
});

describe('notification times', () => {
  const now = Date.parse('2026-03-10T12:00:00Z');
  it.each([
    [null, '방금', 'just now'],
    ['garbage', '방금', 'just now'],
    ['2026-03-10T12:05:00Z', '방금', 'just now'],
    ['2026-03-10T11:59:30Z', '방금', 'just now'],
    ['2026-03-10T11:55:00Z', '5분 전', '5m ago'],
    ['2026-03-10T09:00:00Z', '3시간 전', '3h ago'],
    ['2026-02-20T12:00:00Z', '18일 전', '18d ago'],
  ])('%s', (iso, ko, en) => {
    expect(notificationAge(iso, now, 'ko')).toBe(ko);
    expect(notificationAge(iso, now, 'en')).toBe(en);
  });
});
