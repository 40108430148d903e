// The projects the selected Agent may reach: nothing until granted, each grant withdrawable.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { toast } from '../core/ui/toastService';
import { grantLabel } from './agentModel';
import { grantProject, withdrawGrant } from './agentService';
import type { AgentCardData } from './useAgentCard';

export function AgentGrants({ client, data }: { client: SupabaseClient; data: AgentCardData }) {
  const t = useT();
  const [project, setProject] = useState('');
  const failed = t('agents.requestFailed');
  if (!data.selected) return <p className="vd-muted">{t('agents.grantsNoAgent')}</p>;
  const agentId = data.selected;
  const names = new Map(data.projects.map((p) => [p.id, p.name]));
  const offered = data.projects.filter((p) => !data.grants.some((g) => g.project_id === p.id));

  const grant = async () => {
    if (!project) return;
    try {
      await grantProject(client, agentId, project, t('agents.grantOwnerOnly'), failed);
      setProject('');
      toast.success(t('agents.granted'));
      await data.reloadGrants();
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  const withdraw = async (id: string) => {
    try {
      await withdrawGrant(client, id, failed);
      await data.reloadGrants();
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  return (
    <div className="vd-agent-section">
      <h3>{t('agents.grantsTitle')}</h3>
      <p className="vd-muted">{t('agents.grantsIntro')}</p>
      {data.grants.length === 0 ? (
        <p className="vd-muted">{t('agents.grantsNone')}</p>
      ) : (
        <ul className="vd-agent-list">
          {data.grants.map((grant) => (
            <li key={grant.id}>
              <span>{grantLabel(grant, names)}</span>
              <Button variant="quiet" onClick={() => void withdraw(grant.id)}>
                {t('agents.withdraw')}
              </Button>
            </li>
          ))}
        </ul>
      )}
      <div className="vd-row">
        <select aria-label={t('agents.grantPick')} value={project} onChange={(e) => setProject(e.target.value)}>
          <option value="">{t('agents.grantPick')}</option>
          {offered.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
        <Button onClick={() => void grant()} disabled={!project}>
          {t('agents.grant')}
        </Button>
      </div>
    </div>
  );
}
