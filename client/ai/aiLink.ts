// How an editor reaches the AI: the proxy on the backend's origin with the signed-in user's token,
// and, on a project sheet, promotion of findings to its inspection items and RFIs as the member's
// role allows (the server refuses the rest whatever the client offers).
import type { SupabaseClient } from '@supabase/supabase-js';
import { backend, backendSettingsInUse } from '../core/backend/backendClient';
import { can } from '../core/projects/capabilities';
import type { Role } from '../core/projects/projectSummary';
import { createIssue } from '../workflows/issueService';
import { createRfi } from '../workflows/rfiService';
import { createAxProxy, type AxProxy } from './axProxy';
import type { PromotionLink } from './useReviewAssistant';

export interface AiLink {
  proxy: AxProxy | null;
  promotion: PromotionLink | null;
}

/** The proxy of the backend in use; null in demo mode. */
export function backendAxProxy(client: SupabaseClient | null = backend()): AxProxy | null {
  const settings = backendSettingsInUse();
  if (!client || !settings) return null;
  return createAxProxy(settings.url, async () => (await client.auth.getSession()).data.session?.access_token ?? null);
}

export function projectPromotion(client: SupabaseClient, projectId: string, sheetId: string, role: Role): PromotionLink | null {
  const canIssue = can(role, 'manageIssues');
  const canRfi = can(role, 'answerRfis');
  if (!canIssue && !canRfi) return null;
  return {
    canIssue,
    canRfi,
    sheetId,
    createIssue: (issue) => createIssue(client, { ...issue, assignee: null, due: null }),
    createRfi: (rfi) =>
      createRfi(client, {
        project: projectId,
        subject: rfi.subject,
        question: rfi.question,
        discipline: null,
        due: null,
        priority: 'normal',
        pin: { sheet: sheetId, page: rfi.page, x: rfi.x, y: rfi.y },
      }),
  };
}
