// How a channel's messages are laid out: day separators in local time, messages grouped under the
// previous one by the same author within five minutes of the same day, the "new messages" line,
// unread badges and reaction counts. Pure.
import type { ChatMessage, Reaction } from './chatRecords';
import { REACTIONS } from './chatRecords';

/** Messages of one author closer than this share a group. */
export const GROUP_GAP_MS = 5 * 60 * 1000;

export type ChatItem =
  { kind: 'day'; key: string; day: Date } | { kind: 'new'; key: string } | { kind: 'message'; key: string; message: ChatMessage; grouped: boolean };

const dayKey = (at: Date) => `${at.getFullYear()}-${at.getMonth()}-${at.getDate()}`;

/**
 * The list as shown: a day separator before each day's first message, "new messages" before the
 * first message by someone else newer than `readMark` (none without a mark).
 */
export function layoutMessages(messages: readonly ChatMessage[], userId: string, readMark: string | null): ChatItem[] {
  const items: ChatItem[] = [];
  const mark = readMark ? Date.parse(readMark) : null;
  let newShown = false;
  let previous: { author: string | null; at: number; day: string } | null = null;
  for (const message of messages) {
    const at = new Date(message.created_at);
    const day = dayKey(at);
    if (!previous || previous.day !== day) items.push({ kind: 'day', key: `day:${day}`, day: at });
    const isNew = !newShown && mark !== null && message.author !== userId && at.getTime() > mark;
    if (isNew) {
      newShown = true;
      items.push({ kind: 'new', key: 'new' });
    }
    const grouped = !isNew && previous !== null && previous.day === day && previous.author === message.author && at.getTime() - previous.at < GROUP_GAP_MS;
    items.push({ kind: 'message', key: message.id, message, grouped });
    previous = { author: message.author, at: at.getTime(), day };
  }
  return items;
}

/** "오늘", "어제", else the date; `now` is the reader's clock. */
export function dayName(day: Date, now: Date): 'today' | 'yesterday' | null {
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (dayKey(day) === dayKey(now)) return 'today';
  if (dayKey(day) === dayKey(yesterday)) return 'yesterday';
  return null;
}

/** Two-digit hour and minute, local time. */
export function clockTime(iso: string): string {
  const at = new Date(iso);
  return `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`;
}

/** A badge's text: nothing for none, "99+" above 99. */
export function badgeText(count: number): string {
  if (count <= 0) return '';
  return count > 99 ? '99+' : String(count);
}

export interface ReactionCount {
  emoji: string;
  count: number;
  mine: boolean;
}

/** Counts per emoji for one message, in the picker's order, and whether the user gave each. */
export function reactionCounts(reactions: readonly Reaction[], messageId: string, userId: string): ReactionCount[] {
  const out: ReactionCount[] = [];
  for (const emoji of REACTIONS) {
    const given = reactions.filter((r) => r.message_id === messageId && r.emoji === emoji);
    if (given.length) out.push({ emoji, count: given.length, mine: given.some((r) => r.user_id === userId) });
  }
  return out;
}

/** Where a reaction menu of the given size opens for a pointer, kept inside the window with a margin. */
export function menuPosition(x: number, y: number, viewport: { width: number; height: number }, size = { width: 360, height: 52 }, margin = 8) {
  return {
    left: Math.max(margin, Math.min(x, viewport.width - size.width - margin)),
    top: Math.max(margin, Math.min(y, viewport.height - size.height - margin)),
  };
}

/**
 * Who the members popover lists: the active project members for a public channel (`ids` null), else
 * the project members among the channel's member ids, by name.
 */
export function channelMembersShown<M extends { id: string; name: string; status: string }>(members: readonly M[], ids: readonly string[] | null): M[] {
  const inChannel = ids && new Set(ids);
  return members.filter((m) => m.status === 'active' && (!inChannel || inChannel.has(m.id))).sort((a, b) => a.name.localeCompare(b.name, 'ko'));
}
