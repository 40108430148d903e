// The sign-up consents and how they are stored in the user's metadata.
export const POLICY_VERSION = '2026-06-08';

export interface ConsentChoice {
  terms: boolean;
  privacy: boolean;
  marketing: boolean;
}

export interface ConsentRecord extends ConsentChoice {
  at: string;
  policyVersion: string;
}

export function consentRecord(choice: ConsentChoice, now: Date = new Date()): ConsentRecord {
  return { ...choice, at: now.toISOString(), policyVersion: POLICY_VERSION };
}

export function hasRequiredConsents(choice: ConsentChoice): boolean {
  return choice.terms && choice.privacy;
}

/** The metadata fields a consent record is stored as. */
export function consentMetadata(record: ConsentRecord): Record<string, unknown> {
  return {
    agreed_terms: record.terms,
    agreed_privacy: record.privacy,
    agreed_marketing: record.marketing,
    consent_at: record.at,
    policy_version: record.policyVersion,
  };
}

function truthy(value: unknown): boolean {
  return value === true || value === 'true';
}

/** Whether stored metadata shows both required consents (a first social sign-in has none). */
export function metadataHasRequiredConsents(metadata: Record<string, unknown>): boolean {
  return truthy(metadata.agreed_terms) && truthy(metadata.agreed_privacy);
}
