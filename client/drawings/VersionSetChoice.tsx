// The upload dialog's version-set choice, with an inline form that adds a set and selects it.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { createVersionSet, listVersionSets, versionSetLabel, type VersionSet } from './versionSets';

export interface VersionSetChoiceProps {
  client: SupabaseClient | null;
  projectId: string;
  value: string | null;
  onChange(id: string | null): void;
}

export function VersionSetChoice({ client, projectId, value, onChange }: VersionSetChoiceProps) {
  const t = useT();
  const [sets, setSets] = useState<VersionSet[]>([]);
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  const [issueDate, setIssueDate] = useState('');
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!client) return;
    let live = true;
    listVersionSets(client, projectId).then(
      (list) => live && setSets(list),
      (failure: Error) => live && setError(failure.message),
    );
    return () => {
      live = false;
    };
  }, [client, projectId]);

  const add = async () => {
    if (!client || !name.trim()) return;
    setError(null);
    try {
      const created = await createVersionSet(client, projectId, name, issueDate || undefined);
      setSets((list) => [...list, created]);
      onChange(created.id);
      setAdding(false);
      setName('');
      setIssueDate('');
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    }
  };

  return (
    <div className="vd-version-set-choice">
      <label>
        {t('uploads.versionSet')}
        <select value={value ?? ''} onChange={(e) => onChange(e.target.value || null)}>
          <option value="">{t('uploads.versionSetNone')}</option>
          {sets.map((set) => (
            <option key={set.id} value={set.id}>
              {versionSetLabel(set)}
            </option>
          ))}
        </select>
      </label>
      {client && !adding && (
        <button type="button" className="vd-link-button" onClick={() => setAdding(true)}>
          {t('uploads.addVersionSet')}
        </button>
      )}
      {adding && (
        <div className="vd-inline-form">
          <input
            aria-label={t('uploads.versionSetName')}
            placeholder={t('uploads.versionSetName')}
            value={name}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => e.key === 'Enter' && void add()}
          />
          <input type="date" aria-label={t('uploads.issueDate')} value={issueDate} onChange={(e) => setIssueDate(e.target.value)} />
          <button type="button" disabled={!name.trim()} onClick={() => void add()}>
            {t('uploads.add')}
          </button>
          <button type="button" onClick={() => setAdding(false)}>
            {t('sheets.cancel')}
          </button>
        </div>
      )}
      {error && <p role="alert">{error}</p>}
    </div>
  );
}
