// The "external share link" panel of an item's detail: its links with their state, and for
// managers the controls to issue a link (shown once, with a copy button) and to revoke one.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { confirm } from '../core/ui/confirmService';
import {
  createExternalLink,
  linkAddress,
  linkState,
  LINK_LIFETIME_DAYS,
  listExternalLinks,
  revokeExternalLink,
  type ExternalTokenRow,
  type LinkScope,
  type LinkTargetKind,
} from './externalLinks';

const COPIED_MS = 1800;

export interface ExternalLinkPanelProps {
  client: SupabaseClient;
  kind: LinkTargetKind;
  targetId: string;
  canManage: boolean;
}

export function ExternalLinkPanel({ client, kind, targetId, canManage }: ExternalLinkPanelProps) {
  const t = useT();
  const [links, setLinks] = useState<ExternalTokenRow[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [scope, setScope] = useState<LinkScope>('respond');
  const [days, setDays] = useState<number>(LINK_LIFETIME_DAYS[0]);
  const [email, setEmail] = useState('');
  const [busy, setBusy] = useState(false);
  const [revoking, setRevoking] = useState<string | null>(null);
  const [fresh, setFresh] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);

  const reload = useCallback(() => {
    listExternalLinks(client, kind, targetId).then(setLinks, (failure: Error) => setError(failure.message));
  }, [client, kind, targetId]);
  useEffect(reload, [reload]);

  if (!canManage && links.length === 0) return null;

  const issue = async () => {
    setBusy(true);
    setError(null);
    try {
      const token = await createExternalLink(client, kind, targetId, scope, email, days * 24);
      setFresh(linkAddress(window.location.origin, token));
      setCopied(false);
      reload();
    } catch (failure) {
      setError((failure as Error).message);
    } finally {
      setBusy(false);
    }
  };

  const revoke = async (id: string) => {
    const ok = await confirm({
      title: t('externalLinks.revokeTitle'),
      message: t('externalLinks.revokeQuestion'),
      confirmLabel: t('externalLinks.revoke'),
      cancelLabel: t('externalLinks.cancel'),
      danger: true,
    });
    if (!ok) return;
    setRevoking(id);
    try {
      await revokeExternalLink(client, id);
      reload();
    } catch (failure) {
      setError((failure as Error).message);
    } finally {
      setRevoking(null);
    }
  };

  const copy = async () => {
    if (!fresh) return;
    await navigator.clipboard?.writeText(fresh).catch(() => undefined);
    setCopied(true);
    window.setTimeout(() => setCopied(false), COPIED_MS);
  };

  const now = Date.now();
  return (
    <section className="vd-sub-section" aria-label={t('externalLinks.section')}>
      <h3>{t('externalLinks.section')}</h3>
      {canManage && <p className="vd-muted">{t(`externalLinks.hint.${kind}`)}</p>}
      {error && (
        <p role="alert" className="vd-issues-error">
          {error}
        </p>
      )}
      {canManage && (
        <div className="vd-row">
          <label>
            {t('externalLinks.scope')}{' '}
            <select value={scope} onChange={(e) => setScope(e.target.value as LinkScope)}>
              <option value="respond">{t(`externalLinks.scope.respond.${kind}`)}</option>
              <option value="view">{t('externalLinks.scope.view')}</option>
            </select>
          </label>
          <label>
            {t('externalLinks.lifetime')}{' '}
            <select value={days} onChange={(e) => setDays(Number(e.target.value))}>
              {LINK_LIFETIME_DAYS.map((n) => (
                <option key={n} value={n}>
                  {t('externalLinks.days', { n })}
                </option>
              ))}
            </select>
          </label>
          <input
            type="email"
            aria-label={t('externalLinks.email')}
            placeholder={t('externalLinks.email')}
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
          <Button variant="primary" disabled={busy} onClick={() => void issue()}>
            {busy ? t('externalLinks.creating') : t('externalLinks.create')}
          </Button>
        </div>
      )}
      {fresh && (
        <div className="vd-row">
          <input readOnly value={fresh} aria-label={t('externalLinks.section')} size={48} />
          <Button onClick={() => void copy()}>{copied ? t('externalLinks.copied') : t('externalLinks.copy')}</Button>
          <span className="vd-muted">{t('externalLinks.newNote')}</span>
        </div>
      )}
      {links.length === 0 ? (
        <p className="vd-muted">{t('externalLinks.none')}</p>
      ) : (
        <ul className="vd-co-list">
          {links.map((link) => {
            const state = linkState(link, now);
            return (
              <li key={link.id} className="vd-row">
                <span className="vd-link-state" data-state={state}>
                  {t(`externalLinks.state.${state}`)}
                </span>
                <span className="vd-badge vd-badge-neutral">
                  {link.scope === 'view' ? t('externalLinks.scope.view') : t(`externalLinks.scope.respond.${kind}`)}
                </span>
                {link.email && <span>{link.email}</span>}
                <span className="vd-muted">{t('externalLinks.expires', { date: link.expires_at.slice(0, 10) })}</span>
                {canManage && state !== 'revoked' && state !== 'expired' && (
                  <Button variant="quiet" disabled={revoking === link.id} onClick={() => void revoke(link.id)}>
                    {t('externalLinks.revoke')}
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
