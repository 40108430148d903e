// The Agents of the card: create by name, switch on and off at once (put back when the server
// refuses), delete with its tokens and grants, and pick the one whose grants are shown.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Trash2 } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useT } from '../core/i18n/i18n';
import { Badge } from '../core/ui/Badge';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import { toast } from '../core/ui/toastService';
import { MAX_NAME_LENGTH } from './agentModel';
import { createAgent, deleteAgent, setAgentStatus } from './agentService';
import type { AgentCardData } from './useAgentCard';

export function AgentList({ client, data }: { client: SupabaseClient; data: AgentCardData }) {
  const t = useT();
  const [name, setName] = useState('');
  const failed = t('agents.requestFailed');

  const create = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) return;
    try {
      const agent = await createAgent(client, trimmed, failed);
      data.setAgents((agents) => [...agents, agent]);
      data.select(agent.id);
      setName('');
      toast.success(t('agents.created'));
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  const toggle = async (id: string, on: boolean) => {
    const status = on ? 'active' : 'disabled';
    const previous = data.agents.find((a) => a.id === id)?.status ?? 'active';
    data.setAgents((agents) => agents.map((a) => (a.id === id ? { ...a, status } : a)));
    try {
      await setAgentStatus(client, id, status, failed);
    } catch (error) {
      data.setAgents((agents) => agents.map((a) => (a.id === id ? { ...a, status: previous } : a)));
      toast.error((error as Error).message);
    }
  };

  const remove = async (id: string) => {
    if (!(await confirm({ title: t('agents.deleteTitle'), message: t('agents.deleteConfirm'), danger: true }))) return;
    try {
      await deleteAgent(client, id, failed);
      const rest = data.agents.filter((a) => a.id !== id);
      data.setAgents(() => rest);
      data.setTokens((tokens) => tokens.filter((token) => token.agent_id !== id));
      if (data.selected === id) data.select(rest[0]?.id ?? null);
      toast.success(t('agents.deleted'));
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  return (
    <div className="vd-agent-section">
      <p className="vd-muted">{t('agents.cardIntro')}</p>
      <form className="vd-row" onSubmit={(e) => void create(e)}>
        <input
          aria-label={t('agents.namePlaceholder')}
          placeholder={t('agents.namePlaceholder')}
          value={name}
          maxLength={MAX_NAME_LENGTH}
          onChange={(e) => setName(e.target.value)}
        />
        <Button type="submit" variant="primary" disabled={!name.trim()}>
          {t('agents.create')}
        </Button>
      </form>
      {data.agents.length === 0 ? (
        <p className="vd-muted">{t('agents.none')}</p>
      ) : (
        <ul className="vd-agent-list" aria-label={t('agents.cardTitle')}>
          {data.agents.map((agent) => (
            <li key={agent.id} className={agent.id === data.selected ? 'vd-agent-selected' : undefined}>
              <button type="button" className="vd-link-button" aria-pressed={agent.id === data.selected} onClick={() => data.select(agent.id)}>
                {agent.name}
              </button>
              <Badge tone={agent.status === 'active' ? 'success' : 'neutral'}>
                {t(agent.status === 'active' ? 'agents.statusActive' : 'agents.statusDisabled')}
              </Badge>
              <input
                type="checkbox"
                role="switch"
                aria-label={t('agents.enabled', { name: agent.name })}
                checked={agent.status === 'active'}
                onChange={(e) => void toggle(agent.id, e.target.checked)}
              />
              <Button variant="quiet" icon={Trash2} aria-label={t('agents.delete')} onClick={() => void remove(agent.id)} />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
