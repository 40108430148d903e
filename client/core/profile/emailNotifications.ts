// The e-mail notification preference in the user's metadata: on unless it says otherwise.
export function readEmailNotifications(metadata: Record<string, unknown>): boolean {
  const value = metadata.email_notifications;
  if (value === false || value === 'false') return false;
  return true;
}
