// The notification kinds the bell knows: each kind's label (a catalogue key) and chip colour (a
// design token). A new kind is one entry here; an unknown kind is shown as "created".
import type { TextKey } from '../core/i18n/ko';

export interface KindLook {
  label: TextKey;
  /** A CSS custom property of the design tokens. */
  color: string;
}

export const NOTIFICATION_KINDS = {
  created: { label: 'notify.kind.created', color: 'var(--notify-created)' },
  assignee: { label: 'notify.kind.assignee', color: 'var(--notify-assign)' },
  ball: { label: 'notify.kind.ball', color: 'var(--notify-assign)' },
  status: { label: 'notify.kind.status', color: 'var(--notify-status)' },
  review: { label: 'notify.kind.review', color: 'var(--notify-status)' },
  reopened: { label: 'notify.kind.reopened', color: 'var(--notify-reopened)' },
  due: { label: 'notify.kind.due', color: 'var(--notify-due)' },
  revised: { label: 'notify.kind.revised', color: 'var(--notify-due)' },
  mention: { label: 'notify.kind.mention', color: 'var(--notify-mention)' },
  dm: { label: 'notify.kind.dm', color: 'var(--notify-mention)' },
  answered: { label: 'notify.kind.answered', color: 'var(--notify-answered)' },
  disposition: { label: 'notify.kind.disposition', color: 'var(--notify-answered)' },
  reviewer: { label: 'notify.kind.reviewer', color: 'var(--notify-reviewer)' },
  external: { label: 'notify.kind.external', color: 'var(--notify-external)' },
  voided: { label: 'notify.kind.voided', color: 'var(--notify-voided)' },
  sheet_version: { label: 'notify.kind.sheetVersion', color: 'var(--notify-sheet-version)' },
  change_notification: { label: 'notify.kind.changeNotification', color: 'var(--notify-change)' },
  invitation: { label: 'notify.kind.invitation', color: 'var(--notify-created)' },
} as const satisfies Record<string, KindLook>;

export function kindLook(kind: string): KindLook {
  return (NOTIFICATION_KINDS as Record<string, KindLook>)[kind] ?? NOTIFICATION_KINDS.created;
}
