// Issued tokens with their state, Agent, scopes and expiry; active ones can be revoked.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useT } from '../core/i18n/i18n';
import { Badge } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import { toast } from '../core/ui/toastService';
import { tokenState, type TokenState } from './agentModel';
import { revokeToken } from './agentService';
import type { AgentCardData } from './useAgentCard';

const STATE_LABEL = { active: 'agents.tokenActive', expired: 'agents.tokenExpired', revoked: 'agents.tokenRevoked' } as const;
const STATE_TONE = { active: 'success', expired: 'warning', revoked: 'neutral' } as const;

function localDate(iso: string): string {
  const time = Date.parse(iso);
  return Number.isFinite(time) ? new Date(time).toLocaleDateString() : '—';
}

export function TokenList({ client, data }: { client: SupabaseClient; data: AgentCardData }) {
  const t = useT();
  const now = Date.now();
  const agentNames = new Map(data.agents.map((a) => [a.id, a.name]));

  const revoke = async (id: string) => {
    if (!(await confirm({ title: t('agents.revokeTitle'), message: t('agents.revokeConfirm'), danger: true }))) return;
    try {
      if (!(await revokeToken(client, id, t('agents.requestFailed')))) return void toast.error(t('agents.revokeMissing'));
      const at = new Date().toISOString();
      data.setTokens((tokens) => tokens.map((token) => (token.id === id ? { ...token, revoked_at: at } : token)));
      toast.success(t('agents.revoked'));
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  return (
    <div className="vd-agent-section">
      <h3>{t('agents.tokensTitle')}</h3>
      {data.tokens.length === 0 ? (
        <p className="vd-muted">{t('agents.tokensNone')}</p>
      ) : (
        <ul className="vd-agent-list" aria-label={t('agents.tokensTitle')}>
          {data.tokens.map((token) => {
            const state: TokenState = tokenState(token, now);
            return (
              <li key={token.id}>
                <span className="vd-token-line">
                  <strong>{token.name}</strong> <Badge tone={STATE_TONE[state]}>{t(STATE_LABEL[state])}</Badge>
                  <small className="vd-muted">
                    {[agentNames.get(token.agent_id) ?? '—', token.scopes.join(', '), t('agents.expires', { date: localDate(token.expires_at) })].join(' · ')}
                  </small>
                </span>
                {state === 'active' && (
                  <Button variant="danger" onClick={() => void revoke(token.id)}>
                    {t('agents.revoke')}
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
