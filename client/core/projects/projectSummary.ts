// What the dashboard shows of a project until the projects view takes over.
export type Role = 'owner' | 'editor' | 'reviewer' | 'viewer';

export interface MemberSummary {
  id: string;
  name: string;
  role: Role;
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
  members: MemberSummary[];
  sets: string[];
  sheets: SheetSummary[];
}

export const DEFAULT_PROJECT_COLOR = '#0e9f6e';
