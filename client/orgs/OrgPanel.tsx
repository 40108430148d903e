// The organisation panel of the profile page: the user's organisations, their members and
// invitations, joining and creating one, and moving the user's own projects between them.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { toast } from '../core/ui/toastService';
import { identitiesByUser, keptSelection, runsOrg, type Identity, type Membership, type OrgInvitation, type OrgMember } from './orgModel';
import { OrgInvites } from './OrgInvites';
import { OrgJoinForms } from './OrgJoinForms';
import { OrgMembers } from './OrgMembers';
import { OrgMoveProject } from './OrgMoveProject';
import { loadInvitations, loadMemberships, loadOrgMembers, loadOwnedProjects, type OwnedProject } from './orgService';
import './orgs.css';

export function OrgPanel({ client, userId }: { client: SupabaseClient | null; userId: string }) {
  const t = useT();
  const [memberships, setMemberships] = useState<Membership[]>([]);
  const [identities, setIdentities] = useState<Identity[]>([]);
  const [selected, setSelected] = useState<string | null>(null);
  const [members, setMembers] = useState<OrgMember[]>([]);
  const [invitations, setInvitations] = useState<OrgInvitation[]>([]);
  const [projects, setProjects] = useState<OwnedProject[]>([]);
  const failed = t('agents.requestFailed');

  const load = useCallback(
    async (prefer?: string) => {
      if (!client) return;
      try {
        const [loaded, owned] = await Promise.all([loadMemberships(client, userId, failed), loadOwnedProjects(client, userId)]);
        setMemberships(loaded.memberships);
        setIdentities(loaded.identities);
        setProjects(owned);
        setSelected((current) => keptSelection(prefer ?? current, loaded.memberships));
      } catch (error) {
        toast.error((error as Error).message);
      }
    },
    [client, userId, failed],
  );

  const myRole = memberships.find((m) => m.org_id === selected)?.role;
  const loadSelected = useCallback(async () => {
    if (!client || !selected) return;
    try {
      setMembers(await loadOrgMembers(client, selected, failed));
      setInvitations(runsOrg(myRole) ? await loadInvitations(client, selected) : []);
    } catch (error) {
      toast.error((error as Error).message);
    }
  }, [client, selected, myRole, failed]);

  useEffect(() => void load(), [load]);
  useEffect(() => void loadSelected(), [loadSelected]);

  return (
    <section className="vd-card" aria-labelledby="vd-orgs-title">
      <h2 id="vd-orgs-title">{t('orgs.title')}</h2>
      <p className="vd-muted">{t('orgs.intro')}</p>
      {!client ? (
        <p className="vd-notice">{t('orgs.demo')}</p>
      ) : (
        <>
          {memberships.length === 0 ? (
            <p className="vd-muted">{t('orgs.empty')}</p>
          ) : (
            <select aria-label={t('orgs.select')} value={selected ?? ''} onChange={(e) => setSelected(e.target.value)}>
              {memberships.map((m) => (
                <option key={m.org_id} value={m.org_id}>
                  {m.name}
                </option>
              ))}
            </select>
          )}
          {selected && (
            <OrgMembers
              client={client}
              orgId={selected}
              me={userId}
              myRole={myRole}
              members={members}
              identities={identitiesByUser(identities)}
              onChanged={() => void load()}
            />
          )}
          {selected && runsOrg(myRole) && <OrgInvites client={client} orgId={selected} invitations={invitations} onChanged={() => void loadSelected()} />}
          <OrgJoinForms client={client} onCreated={(id) => void load(id)} onJoined={() => void load()} />
          <OrgMoveProject client={client} projects={projects} memberships={memberships} onMoved={() => void load()} />
        </>
      )}
    </section>
  );
}
