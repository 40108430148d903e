// The profile page's card for outside programs: Agents, their project grants, tokens (shown once)
// and the ledger of what they did.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { AgentGrants } from './AgentGrants';
import { AgentList } from './AgentList';
import type { IssuedToken } from './agentService';
import { LedgerTable } from './LedgerTable';
import { TokenIssueForm } from './TokenIssueForm';
import { TokenList } from './TokenList';
import { TokenWindow } from './TokenWindow';
import { useAgentCard } from './useAgentCard';
import './agents.css';

export function AgentsCard({ client, serverUrl }: { client: SupabaseClient | null; serverUrl: string }) {
  const t = useT();
  const data = useAgentCard(client, t('agents.requestFailed'));
  const [issued, setIssued] = useState<IssuedToken | null>(null);
  return (
    <section className="vd-card vd-agents-card" aria-labelledby="vd-agents-title">
      <h2 id="vd-agents-title">{t('agents.cardTitle')}</h2>
      {!client ? (
        <p className="vd-notice">{t('agents.demo')}</p>
      ) : (
        <>
          <AgentList client={client} data={data} />
          <AgentGrants client={client} data={data} />
          <TokenIssueForm client={client} data={data} onIssued={setIssued} />
          <TokenList client={client} data={data} />
          <LedgerTable entries={data.ledger} />
        </>
      )}
      {issued && (
        <TokenWindow
          token={issued.token}
          serverUrl={serverUrl}
          onClose={() => {
            setIssued(null);
            void data.reload();
          }}
        />
      )}
    </section>
  );
}
