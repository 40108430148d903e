// Issuing a token: name, Agent, scopes (one box each) and lifetime; the answer opens the one-time
// window and is listed first as active.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState, type FormEvent } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { toast } from '../core/ui/toastService';
import { DEFAULT_SCOPES, MAX_NAME_LENGTH, SCOPES, TTL_HOURS, type TtlHours } from './agentModel';
import { issueToken, type IssuedToken } from './agentService';
import type { AgentCardData } from './useAgentCard';

export function TokenIssueForm(props: { client: SupabaseClient; data: AgentCardData; onIssued(token: IssuedToken): void }) {
  const { client, data } = props;
  const t = useT();
  const [name, setName] = useState('');
  const [chosenAgent, setChosenAgent] = useState('');
  const [scopes, setScopes] = useState<readonly string[]>(DEFAULT_SCOPES);
  const [ttl, setTtl] = useState<TtlHours>(720);
  const [busy, setBusy] = useState(false);
  const agentId = (chosenAgent && data.agents.some((a) => a.id === chosenAgent) ? chosenAgent : data.selected) ?? data.agents[0]?.id ?? '';
  const ready = name.trim() !== '' && scopes.length > 0 && agentId !== '' && !busy;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    setBusy(true);
    try {
      const issued = await issueToken(client, { name: name.trim(), agentId, scopes, ttlHours: ttl }, t('agents.issueFailed'));
      data.setTokens((tokens) => [
        {
          id: issued.id,
          name: issued.name,
          scopes: issued.scopes,
          expires_at: issued.expires_at,
          revoked_at: null,
          last_used_at: null,
          agent_id: issued.agent_id,
          created_at: new Date().toISOString(),
        },
        ...tokens,
      ]);
      setName('');
      props.onIssued(issued);
    } catch (error) {
      toast.error((error as Error).message);
    } finally {
      setBusy(false);
    }
  };

  const toggleScope = (scope: string, on: boolean) => setScopes((current) => SCOPES.filter((s) => (s === scope ? on : current.includes(s))));

  return (
    <form className="vd-agent-section" onSubmit={(e) => void submit(e)}>
      <h3>{t('agents.issueTitle')}</h3>
      <p className="vd-muted">{t('agents.issueIntro')}</p>
      <label className="vd-field">
        <span>{t('agents.tokenName')}</span>
        <input value={name} maxLength={MAX_NAME_LENGTH} placeholder={t('agents.tokenNamePlaceholder')} onChange={(e) => setName(e.target.value)} />
      </label>
      <label className="vd-field">
        <span>{t('agents.tokenAgent')}</span>
        <select value={agentId} onChange={(e) => setChosenAgent(e.target.value)}>
          {data.agents.map((agent) => (
            <option key={agent.id} value={agent.id}>
              {agent.name}
            </option>
          ))}
        </select>
      </label>
      <fieldset className="vd-scope-grid">
        <legend>{t('agents.scopes')}</legend>
        {SCOPES.map((scope) => (
          <label key={scope}>
            <input type="checkbox" checked={scopes.includes(scope)} onChange={(e) => toggleScope(scope, e.target.checked)} />
            <code>{scope}</code>
          </label>
        ))}
      </fieldset>
      <label className="vd-field">
        <span>{t('agents.ttl')}</span>
        <select value={ttl} onChange={(e) => setTtl(Number(e.target.value) as TtlHours)}>
          {TTL_HOURS.map((hours) => (
            <option key={hours} value={hours}>
              {t(hours === 720 ? 'agents.ttl720' : 'agents.ttl2160')}
            </option>
          ))}
        </select>
      </label>
      <Button type="submit" variant="primary" disabled={!ready}>
        {t('agents.issue')}
      </Button>
    </form>
  );
}
