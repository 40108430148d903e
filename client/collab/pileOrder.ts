// Which participants the pile shows: online ones, self first, then the most recently active, then
// by name; at most five avatars, the rest counted.
import { PILE_SIZE } from './collabTimings';
import type { Participant } from './collaborationSession';

export function pileOf(participants: readonly Participant[], selfId: string): { shown: Participant[]; more: number } {
  const online = participants.filter((p) => p.online);
  const ordered = [...online].sort((a, b) => {
    if (a.userId === selfId) return -1;
    if (b.userId === selfId) return 1;
    return b.lastActiveAt - a.lastActiveAt || a.name.localeCompare(b.name);
  });
  return { shown: ordered.slice(0, PILE_SIZE), more: Math.max(0, ordered.length - PILE_SIZE) };
}
