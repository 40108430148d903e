// Why the server refused a call: the stable code it sends in the error's `details`, beside the
// message the user reads. Branch on these, never on the message text.
export const REFUSAL = {
  sheetLocked: 'sheet_locked',
  pastVersion: 'past_version',
  notMember: 'not_member',
  missingCapability: 'missing_capability',
  signInRequired: 'sign_in_required',
} as const;
export type RefusalCode = (typeof REFUSAL)[keyof typeof REFUSAL];

const CODES: ReadonlySet<string> = new Set(Object.values(REFUSAL));

/** The refusal code an error from the backend carries, or null for any other failure. */
export function refusalCode(error: unknown): RefusalCode | null {
  if (!error || typeof error !== 'object' || !('details' in error)) return null;
  const details = (error as { details: unknown }).details;
  return typeof details === 'string' && CODES.has(details) ? (details as RefusalCode) : null;
}
