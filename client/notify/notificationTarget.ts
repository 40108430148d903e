// Where a notification leads and how its reference reads ("검측 #12", "도면 A-101", "채팅").
// Pure; the bell and its tests call it.
import type { TextKey } from '../core/i18n/ko';

export interface NotificationRow {
  id: string;
  kind: string;
  created_at: string | null;
  read_at: string | null;
  project_id: string | null;
  plan_sheet_id: string | null;
  sheet_id: string | null;
  issue_id: string | null;
  rfi_id: string | null;
  submittal_id: string | null;
  channel_id: string | null;
  message_id: string | null;
  plan_recipient_id: string | null;
  plan_subject: string | null;
  plan_body: string | null;
}

export type TargetKind = 'sheet' | 'issue' | 'rfi' | 'submittal' | 'channel';

export interface NotificationTarget {
  kind: TargetKind;
  id: string;
}

/** What a looked-up target shows: its number (none for sheets), title and, for issues, its chain. */
export interface TargetDetail {
  number: number | null;
  title: string;
  chainId?: string | null;
}

/** The first non-empty target column in order of precedence; null for a notification without one. */
export function targetOf(row: NotificationRow): NotificationTarget | null {
  const order: [string | null, TargetKind][] = [
    [row.plan_sheet_id, 'sheet'],
    [row.sheet_id, 'sheet'],
    [row.issue_id, 'issue'],
    [row.rfi_id, 'rfi'],
    [row.submittal_id, 'submittal'],
    [row.channel_id, 'channel'],
  ];
  for (const [id, kind] of order) if (id) return { kind, id };
  return null;
}

export interface Reference {
  key: TextKey;
  vars?: Record<string, string | number>;
  /** The target's number (or name) is known: shown in the numbered style, else muted. */
  known: boolean;
}

const PREFIX: Record<'issue' | 'rfi' | 'submittal', TextKey> = {
  issue: 'notify.ref.issue',
  rfi: 'notify.ref.rfi',
  submittal: 'notify.ref.submittal',
};
const UNKNOWN: Record<TargetKind, TextKey> = {
  issue: 'notify.ref.issueUnknown',
  rfi: 'notify.ref.rfiUnknown',
  submittal: 'notify.ref.submittalUnknown',
  sheet: 'notify.ref.sheetUnknown',
  channel: 'notify.ref.channelUnknown',
};

/** The reference text of a row given its target's details (when they were found). */
export function referenceOf(row: NotificationRow, detail: TargetDetail | undefined): Reference {
  if (row.kind === 'dm') return { key: 'notify.ref.dm', known: true };
  if (row.kind === 'invitation') return { key: 'notify.ref.invitation', known: true };
  const target = targetOf(row);
  const kind = target?.kind ?? 'issue';
  if (kind === 'channel') return { key: 'notify.ref.channel', known: true };
  // Sheets have no number: the reference is the bare word, the sheet's name follows as the title.
  if (kind === 'sheet') return { key: UNKNOWN.sheet, known: false };
  if (detail && detail.number !== null) return { key: PREFIX[kind], vars: { n: detail.number }, known: true };
  return { key: UNKNOWN[kind], known: false };
}

/** Badge text: hidden at 0, "9+" above 9. */
export function badgeText(unread: number): string | null {
  if (unread <= 0) return null;
  return unread > 9 ? '9+' : String(unread);
}
