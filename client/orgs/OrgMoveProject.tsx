// Moving one of the user's own projects into an organisation they run, or back to personal.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { toast } from '../core/ui/toastService';
import { runsOrg, type Membership } from './orgModel';
import { moveProject, type OwnedProject } from './orgService';

const PERSONAL = '';

export function OrgMoveProject(props: { client: SupabaseClient; projects: OwnedProject[]; memberships: Membership[]; onMoved(): void }) {
  const t = useT();
  const [project, setProject] = useState('');
  const [target, setTarget] = useState(PERSONAL);
  const targets = props.memberships.filter((m) => runsOrg(m.role));
  if (props.projects.length === 0) return null;

  const move = async () => {
    if (!project) return;
    try {
      await moveProject(props.client, project, target || null, t('agents.requestFailed'));
      toast.success(t('orgs.moved'));
      props.onMoved();
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  return (
    <div className="vd-agent-section">
      <h3>{t('orgs.moveTitle')}</h3>
      <div className="vd-row">
        <select aria-label={t('orgs.moveProject')} value={project} onChange={(e) => setProject(e.target.value)}>
          <option value="">{t('orgs.moveProject')}</option>
          {props.projects.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
        <select aria-label={t('orgs.moveTarget')} value={target} onChange={(e) => setTarget(e.target.value)}>
          <option value={PERSONAL}>{t('orgs.personal')}</option>
          {targets.map((m) => (
            <option key={m.org_id} value={m.org_id}>
              {m.name}
            </option>
          ))}
        </select>
        <Button onClick={() => void move()} disabled={!project}>
          {t('orgs.move')}
        </Button>
      </div>
      <p className="vd-muted">{t('orgs.moveNote')}</p>
    </div>
  );
}
