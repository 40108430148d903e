// The execution ledger: every call an Agent made for the user, allowed or refused.
import { useT } from '../core/i18n/i18n';
import { Table, type Column } from '../core/ui/Table';
import type { LedgerEntry } from './agentModel';

const OUTCOME = { allowed: 'agents.outcomeAllowed', refused: 'agents.outcomeRefused', failed: 'agents.outcomeFailed' } as const;

export function LedgerTable({ entries }: { entries: LedgerEntry[] | null }) {
  const t = useT();
  if (!entries) return <p className="vd-muted">{t('agents.ledgerLoading')}</p>;
  const columns: Column<LedgerEntry>[] = [
    { key: 'agent', head: t('agents.colAgent'), cell: (e) => e.agent_name },
    { key: 'action', head: t('agents.colAction'), cell: (e) => <code>{e.action}</code> },
    { key: 'status', head: t('agents.colStatus'), cell: (e) => (e.status in OUTCOME ? t(OUTCOME[e.status as keyof typeof OUTCOME]) : e.status) },
    { key: 'cost', head: t('agents.colCost'), cell: (e) => e.cost_micro_units, align: 'end' },
    { key: 'time', head: t('agents.colTime'), cell: (e) => new Date(e.occurred_at).toLocaleString() },
  ];
  return (
    <div className="vd-agent-section">
      <h3>{t('agents.ledgerTitle')}</h3>
      <Table caption={t('agents.ledgerTitle')} columns={columns} rows={entries} rowKey={(e) => e.activity_id} empty={t('agents.ledgerEmpty')} />
    </div>
  );
}
