import { describe, expect, it } from 'vitest';
import { metadataHasRequiredConsents } from '../auth/consent';
import { readEmailNotifications } from './emailNotifications';

describe('metadata flags', () => {
  it.each([
    [{}, true],
    [{ email_notifications: true }, true],
    [{ email_notifications: 'true' }, true],
    [{ email_notifications: false }, false],
    [{ email_notifications: 'false' }, false],
    [{ email_notifications: 0 }, true],
  ])('email notifications of %j read as %s', (metadata, expected) => {
    expect(readEmailNotifications(metadata)).toBe(expected);
  });

  it.each([
    [{}, false],
    [{ agreed_terms: true }, false],
    [{ agreed_terms: true, agreed_privacy: 'true' }, true],
    [{ agreed_terms: true, agreed_privacy: false, agreed_marketing: true }, false],
  ])('required consents in %j: %s', (metadata, expected) => {
    expect(metadataHasRequiredConsents(metadata)).toBe(expected);
  });
});
