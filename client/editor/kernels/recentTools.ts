// The tool-chest entries used last in this editor view, most recent first: number keys arm them again.

export const RECENT_TOOLS_MAX = 8;

/** The list after `used` was chosen: moved (or added) to the front, each once, at most `max` long. */
export function withRecentTool<T>(recent: readonly T[], used: T, max = RECENT_TOOLS_MAX): T[] {
  return [used, ...recent.filter((entry) => entry !== used)].slice(0, max);
}

/** The entry number key `n` (1-based) arms, or null when there is none. */
export function recentToolAt<T>(recent: readonly T[], n: number): T | null {
  return Number.isInteger(n) && n >= 1 ? (recent[n - 1] ?? null) : null;
}
