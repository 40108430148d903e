// Creating an organisation and accepting an invite code.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState, type FormEvent } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { toast } from '../core/ui/toastService';
import { acceptCode, createOrg } from './orgService';

export function OrgJoinForms({ client, onCreated, onJoined }: { client: SupabaseClient; onCreated(id: string): void; onJoined(): void }) {
  const t = useT();
  const [name, setName] = useState('');
  const [businessNo, setBusinessNo] = useState('');
  const [code, setCode] = useState('');
  const failed = t('agents.requestFailed');

  const create = async (event: FormEvent) => {
    event.preventDefault();
    if (!name.trim()) return;
    try {
      const id = await createOrg(client, name.trim(), businessNo, failed);
      setName('');
      setBusinessNo('');
      toast.success(t('orgs.created'));
      onCreated(id);
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  const accept = async (event: FormEvent) => {
    event.preventDefault();
    if (!code.trim()) return;
    try {
      await acceptCode(client, code, failed);
      setCode('');
      toast.success(t('orgs.joined'));
      onJoined();
    } catch (error) {
      toast.error((error as Error).message);
    }
  };

  return (
    <div className="vd-org-forms">
      <form onSubmit={(e) => void create(e)} className="vd-org-form">
        <h3>{t('orgs.createTitle')}</h3>
        <input aria-label={t('orgs.name')} placeholder={t('orgs.namePlaceholder')} value={name} onChange={(e) => setName(e.target.value)} />
        <input
          aria-label={t('orgs.businessNo')}
          placeholder={t('orgs.businessNoPlaceholder')}
          value={businessNo}
          onChange={(e) => setBusinessNo(e.target.value)}
        />
        <Button type="submit" variant="primary" disabled={!name.trim()}>
          {t('orgs.create')}
        </Button>
      </form>
      <form onSubmit={(e) => void accept(e)} className="vd-org-form">
        <h3>{t('orgs.acceptTitle')}</h3>
        <input aria-label={t('orgs.code')} placeholder={t('orgs.code')} value={code} onChange={(e) => setCode(e.target.value)} />
        <Button type="submit" disabled={!code.trim()}>
          {t('orgs.accept')}
        </Button>
      </form>
    </div>
  );
}
