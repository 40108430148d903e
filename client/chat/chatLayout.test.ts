import { describe, expect, it } from 'vitest';
import { badgeText, channelMembersShown, dayName, layoutMessages, menuPosition, reactionCounts } from './chatLayout';
import { dmPeer, type ChatMessage } from './chatRecords';

const at = (day: number, hour: number, minute: number, second = 0) => new Date(2026, 11, day, hour, minute, second).toISOString();
const message = (id: string, author: string, created: string): ChatMessage => ({ id, channel_id: 'c', author, body: id, created_at: created, edited_at: null });

describe('message layout', () => {
  it('separates days, groups one author within five minutes, and marks the first new message by others', () => {
    const items = layoutMessages(
      [
        message('a', 'kim', at(15, 9, 0)),
        message('b', 'kim', at(15, 9, 4, 59)), // grouped: under five minutes
        message('c', 'kim', at(15, 9, 9, 59)), // exactly five minutes later: a new group
        message('d', 'me', at(15, 9, 10)),
        message('e', 'lee', at(16, 8, 0)), // new day; newer than the read mark
        message('f', 'lee', at(16, 8, 1)),
      ],
      'me',
      at(15, 23, 0),
    );
    expect(items.map((i) => (i.kind === 'message' ? `${i.message.id}${i.grouped ? '+' : ''}` : i.kind))).toEqual([
      'day',
      'a',
      'b+',
      'c',
      'd',
      'day',
      'new',
      'e',
      'f+',
    ]);
  });

  it('shows no "new" line without a read mark or for the user’s own messages', () => {
    const list = [message('a', 'me', at(15, 9, 0))];
    expect(layoutMessages(list, 'me', at(1, 0, 0)).some((i) => i.kind === 'new')).toBe(false);
    expect(layoutMessages([message('b', 'kim', at(15, 9, 0))], 'me', null).some((i) => i.kind === 'new')).toBe(false);
  });

  it.each([
    [new Date(2026, 11, 17, 0, 1), 'today'],
    [new Date(2026, 11, 16, 23, 59), 'yesterday'],
    [new Date(2026, 11, 15, 12, 0), null],
  ] as const)('names the day of %s as %s on the 17th', (day, name) => {
    expect(dayName(day, new Date(2026, 11, 17, 10, 0))).toBe(name);
  });
});

describe('badges, reactions and menus', () => {
  it.each([
    [0, ''],
    [7, '7'],
    [99, '99'],
    [100, '99+'],
  ])('%i unread reads "%s"', (count, text) => expect(badgeText(count)).toBe(text));

  it('counts reactions per emoji in the picker’s order, with the user’s own marked', () => {
    const reactions = [
      { message_id: 'm', user_id: 'kim', emoji: '🔥' },
      { message_id: 'm', user_id: 'me', emoji: '👍' },
      { message_id: 'm', user_id: 'kim', emoji: '👍' },
      { message_id: 'x', user_id: 'kim', emoji: '👍' },
    ];
    expect(reactionCounts(reactions, 'm', 'me')).toEqual([
      { emoji: '👍', count: 2, mine: true },
      { emoji: '🔥', count: 1, mine: false },
    ]);
  });

  it('keeps the reaction menu inside the window', () => {
    expect(menuPosition(1000, 700, { width: 1024, height: 720 })).toEqual({ left: 1024 - 360 - 8, top: 720 - 52 - 8 });
    expect(menuPosition(2, 3, { width: 1024, height: 720 })).toEqual({ left: 8, top: 8 });
  });

  it('finds a direct message’s peer in its key', () => {
    expect(dmPeer({ dm_key: 'a|b' }, 'a')).toBe('b');
    expect(dmPeer({ dm_key: 'a|b' }, 'b')).toBe('a');
    expect(dmPeer({ dm_key: null }, 'a')).toBeNull();
  });
});

describe('channel members', () => {
  const members = [
    { id: 'u3', name: '최', status: 'active' },
    { id: 'u1', name: '김', status: 'active' },
    { id: 'i1', name: '박', status: 'invited' },
    { id: 'u2', name: '이', status: 'active' },
  ];
  it.each([
    ['a public channel lists every active member by name', null, ['u1', 'u2', 'u3']],
    ['a private channel lists only its members', ['u3', 'u1', 'gone'], ['u1', 'u3']],
    ['invitees are never members', ['i1'], []],
  ])('%s', (_case, ids, expected) => expect(channelMembersShown(members, ids).map((m) => m.id)).toEqual(expected));
});
