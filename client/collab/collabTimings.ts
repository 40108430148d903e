// The live session's timers and limits, one definition each.

/** Cursor positions leave at most this often, by the number of participants online. */
export const CURSOR_SEND_MS = { few: 33, many: 80, crowd: 150 } as const;
export const CURSOR_MANY_ABOVE = 6;
export const CURSOR_CROWD_ABOVE = 12;
export const CURSOR_REPAINT_MS = 50;
/** A "markups" signal or a row change refetches after this quiet time. */
export const REFETCH_DEBOUNCE_MS = 250;
export const RECONCILE_POLL_MS = 15_000;
/** The editor's own changes are broadcast this long after the last one. */
export const DELTA_BROADCAST_MS = 150;
export const AUDIT_LOG_SIZE = 200;
export const PILE_SIZE = 5;
/** Incoming live deltas larger than this are dropped whole (a peer cannot flood the overlay). */
export const MAX_DELTA_RECORDS = 2000;
