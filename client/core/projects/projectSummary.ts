// A project as the dashboard and the project view use it: one project row with what it shows of
// its current sheets (their count, sets and cover), members and pending invitations.
import type { Translate } from '../i18n/i18n';

export type Role = 'owner' | 'editor' | 'reviewer' | 'viewer';

export interface MemberSummary {
  /** User id, or the invitation id of an invitee. */
  id: string;
  name: string;
  email: string;
  role: Role;
  status: 'active' | 'invited';
  initial: string;
  color: string;
}

export interface SheetSummary {
  id: string;
  code: string;
  name: string;
  set: string;
  scale: string;
}

export interface ProjectSummary {
  id: string;
  name: string;
  site: string;
  client: string;
  code: string;
  color: string;
  myRole: Role;
  /** Relative time of the last change, as of loading. */
  updated: string;
  /** `updated_at`, else `created_at`; null when neither is known. */
  updatedAt: string | null;
  favorite: boolean;
  folderId: string | null;
  orgId: string | null;
  lat: number | null;
  lng: number | null;
  /** Active members first, then pending invitees. */
  members: MemberSummary[];
  /** Set names of the current sheets, in sheet order. */
  sets: string[];
  /** Number of current sheets. */
  sheetCount: number;
  /** Stored thumbnail of the first current sheet that has one; signed into `coverUrl`. */
  coverPath: string | null;
  coverUrl: string | null;
}

export const DEFAULT_PROJECT_COLOR = '#0e9f6e';
/** The stored set name of sheets uploaded without one; shown through `setLabel`. */
export const UNSORTED_SET_NAME = '미분류';
export const DEFAULT_SHEET_SCALE = '1:100';

/** Distinct set names in sheet order. */
export function setsOfSheets(sheets: readonly { set: string }[]): string[] {
  return [...new Set(sheets.map((s) => s.set || UNSORTED_SET_NAME))];
}

/** A set name as the interface shows it: the stored unsorted name reads in the interface language. */
export function setLabel(set: string, t: Translate): string {
  return !set || set === UNSORTED_SET_NAME ? t('sheets.set.unsorted') : set;
}
