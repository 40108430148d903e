// The approval line as the editor sees it: a switch on the tool rail and its floating panel.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Stamp } from 'lucide-react';
import { useMemo } from 'react';
import { useT } from '../../core/i18n/i18n';
import type { MemberSummary, Role } from '../../core/projects/projectSummary';
import type { EditorPanelLink } from '../../editor/chrome/editorPanelLink';
import { ApprovalPanel } from './ApprovalPanel';

export interface ApprovalPanelOptions {
  client: SupabaseClient;
  sheetId: string;
  userId: string;
  role: Role;
  members: readonly MemberSummary[];
}

export function useApprovalPanel({ client, sheetId, userId, role, members }: ApprovalPanelOptions): EditorPanelLink {
  const t = useT();
  return useMemo(
    () => ({
      id: 'approval',
      label: t('approval.rail'),
      icon: Stamp,
      render: (view, close) => <ApprovalPanel client={client} sheetId={sheetId} userId={userId} role={role} members={members} view={view} onClose={close} />,
    }),
    [t, client, sheetId, userId, role, members],
  );
}
