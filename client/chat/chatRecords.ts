// Rows of project chat as the client reads them.

export interface Channel {
  id: string;
  project_id: string;
  name: string;
  topic: string | null;
  kind: 'public' | 'private';
  is_default: boolean;
  is_dm: boolean;
  dm_key: string | null;
  archived_at: string | null;
  created_at: string;
}

export interface ChatMessage {
  id: string;
  channel_id: string;
  author: string | null;
  body: string;
  created_at: string;
  edited_at: string | null;
}

/** Where on a drawing a message points. */
export interface DrawingLocation {
  sheet_id: string;
  page_index: number;
  pin_x: number;
  pin_y: number;
  label?: string;
}

export interface DrawingRef extends DrawingLocation {
  message_id: string;
  chain_id: string | null;
}

export interface Reaction {
  message_id: string;
  user_id: string;
  emoji: string;
}

/** The ten reactions the picker offers (the server takes no others). */
export const REACTIONS = ['👍', '❤️', '😂', '🎉', '😮', '😢', '🙏', '✅', '👀', '🔥'] as const;

/** A direct message's peer: the id in its key that is not the user's. */
export function dmPeer(channel: Pick<Channel, 'dm_key'>, userId: string): string | null {
  const ids = (channel.dm_key ?? '').split('|');
  return ids.find((id) => id && id !== userId) ?? null;
}

/**
 * How the chat takes a drawing location from a drawing open beside it: the next click on the page
 * arrives as a location, or null when the capture was cancelled (Escape, another capture).
 */
export interface LocationCapture {
  capture(onPicked: (at: DrawingLocation | null) => void): void;
  cancel(): void;
}
