// What the editor hands the live session. `loadMarkups` and `countMarkups` come from markup
// persistence: the sheet's rows read as annotations (own and the published foreign ones) and the
// exact count of its rows. Without them the overlay is built from live deltas alone.
import type { Annotation } from '../editor/annotations/annotation';
import type { Role } from '../core/projects/projectSummary';

export interface CollabMember {
  userId: string;
  name: string;
  role: Role;
  color: string;
}

export interface CollabContext {
  projectId: string;
  sheetId: string;
  currentUserId: string;
  name: string;
  role: Role;
  color: string;
  members: readonly CollabMember[];
  loadMarkups?: () => Promise<readonly Annotation[]>;
  countMarkups?: () => Promise<number | null>;
}
