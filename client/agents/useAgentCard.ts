// The Agent card's state: Agents, tokens, projects, the selected Agent's grants and the ledger,
// read together and again after each change. Grants are reloaded when the selection changes; an
// answer for an Agent no longer selected is dropped.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useRef, useState } from 'react';
import type { AgentRow, GrantRow, LedgerEntry, TokenRow } from './agentModel';
import { loadAgents, loadGrants, loadLedger, loadProjects, loadTokens, type ProjectOption } from './agentService';

export interface AgentCardData {
  agents: AgentRow[];
  tokens: TokenRow[];
  projects: ProjectOption[];
  grants: GrantRow[];
  ledger: LedgerEntry[] | null;
  selected: string | null;
  select(id: string | null): void;
  setAgents(update: (agents: AgentRow[]) => AgentRow[]): void;
  setTokens(update: (tokens: TokenRow[]) => TokenRow[]): void;
  reload(): Promise<void>;
  reloadGrants(): Promise<void>;
}

export function useAgentCard(client: SupabaseClient | null, ledgerFallback: string): AgentCardData {
  const [agents, setAgentRows] = useState<AgentRow[]>([]);
  const [tokens, setTokenRows] = useState<TokenRow[]>([]);
  const [projects, setProjects] = useState<ProjectOption[]>([]);
  const [grants, setGrants] = useState<GrantRow[]>([]);
  const [ledger, setLedger] = useState<LedgerEntry[] | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const selectedRef = useRef<string | null>(null);
  selectedRef.current = selected;

  const reload = useCallback(async () => {
    if (!client) return;
    const [nextAgents, nextTokens, nextProjects, nextLedger] = await Promise.all([
      loadAgents(client),
      loadTokens(client),
      loadProjects(client),
      loadLedger(client, ledgerFallback).catch(() => [] as LedgerEntry[]),
    ]);
    setAgentRows(nextAgents);
    setTokenRows(nextTokens);
    setProjects(nextProjects);
    setLedger(nextLedger);
    setSelected((current) => (current && nextAgents.some((a) => a.id === current) ? current : (nextAgents[0]?.id ?? null)));
  }, [client, ledgerFallback]);

  const reloadGrants = useCallback(async () => {
    const agentId = selectedRef.current;
    if (!client || !agentId) return setGrants([]);
    const rows = await loadGrants(client, agentId);
    if (selectedRef.current === agentId) setGrants(rows);
  }, [client]);

  useEffect(() => {
    void reload();
  }, [reload]);
  useEffect(() => {
    setGrants([]);
    void reloadGrants();
  }, [selected, reloadGrants]);

  return {
    agents,
    tokens,
    projects,
    grants,
    ledger,
    selected,
    select: setSelected,
    setAgents: setAgentRows,
    setTokens: setTokenRows,
    reload,
    reloadGrants,
  };
}
