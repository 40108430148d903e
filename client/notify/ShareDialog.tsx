// The dialog "도면 공유 링크" of a sheet: make a read-only link (copied at once), list the active
// ones with their expiry, and revoke them.
import type { SupabaseClient } from '@supabase/supabase-js';
import { Info } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { translate, useLang, useT, type Lang } from '../core/i18n/i18n';
import { createShareLink, isActiveLink, listShareLinks, revokeShareLink, shareAddress, type ShareLink } from './shareLinks';
import { Dialog } from '../core/ui/Dialog';
import './notify.css';

export interface ShareDialogProps {
  client: SupabaseClient;
  sheetId: string;
  /** IFC (3D) sheets have no share links yet. */
  ifc?: boolean;
  onClose(): void;
}

function expiryDate(iso: string, lang: Lang): string {
  const at = new Date(iso);
  // Korean dates count months ("12월"); English names them ("Dec").
  const m = lang === 'ko' ? at.getMonth() + 1 : at.toLocaleDateString('en-US', { month: 'short' });
  return translate(lang, 'share.date', { m, d: at.getDate() });
}

export function ShareDialog({ client, sheetId, ifc = false, onClose }: ShareDialogProps) {
  const t = useT();
  const lang = useLang();
  const [links, setLinks] = useState<ShareLink[]>([]);
  const [address, setAddress] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const reload = useCallback(() => {
    listShareLinks(client, sheetId).then(setLinks, (failure: Error) => setError(failure.message));
  }, [client, sheetId]);
  useEffect(() => {
    if (!ifc) reload();
  }, [ifc, reload]);

  const copy = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
    } catch {
      // A refused clipboard leaves the field to copy from by hand.
    }
  };

  const create = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    setCopied(false);
    try {
      const link = shareAddress(await createShareLink(client, sheetId));
      setAddress(link);
      await copy(link);
      reload();
    } catch (failure) {
      setError((failure as Error).message);
    } finally {
      setBusy(false);
    }
  };

  const revoke = (id: string) => {
    setError(null);
    revokeShareLink(client, id).then(reload, (failure: Error) => setError(failure.message));
  };

  const active = links.filter((link) => isActiveLink(link, Date.now()));
  return (
    <Dialog title={t('share.title')} onClose={onClose} className="vd-share" closeOnOutsideClick={false}>
      {ifc ? (
        <>
          <p>{t('share.ifcUnsupported')}</p>
          <div className="vd-dialog-actions">
            <button type="button" onClick={onClose}>
              {t('share.close')}
            </button>
          </div>
        </>
      ) : (
        <>
          <p>{t('share.explain')}</p>
          <button type="button" className="vd-primary" disabled={busy} onClick={() => void create()}>
            {busy ? t('share.creating') : t('share.create')}
          </button>
          {address && (
            <div>
              <p>{t('share.newLink')}</p>
              <div className="vd-share-link">
                <input readOnly value={address} aria-label={t('share.linkField')} onFocus={(e) => e.currentTarget.select()} />
                <button type="button" onClick={() => void copy(address)}>
                  {copied ? t('share.copied') : t('share.copy')}
                </button>
              </div>
            </div>
          )}
          {active.length > 0 && (
            <div>
              <h3>{t('share.active', { n: active.length })}</h3>
              <ul className="vd-share-links">
                {active.map((link) => (
                  <li key={link.id}>
                    <span>{t('share.expires', { date: expiryDate(link.expires_at, lang) })}</span>
                    <button type="button" onClick={() => revoke(link.id)}>
                      {t('share.revoke')}
                    </button>
                  </li>
                ))}
              </ul>
            </div>
          )}
          <p className="vd-share-notes">
            {t('share.noteRevoke')}
            <br />
            {t('share.notePublished')}
          </p>
        </>
      )}
      {error && (
        <p className="vd-share-error" role="alert">
          <Info size={16} aria-hidden="true" />
          {error}
        </p>
      )}
      {!ifc && (
        <div className="vd-dialog-actions">
          <button type="button" onClick={onClose}>
            {t('share.close')}
          </button>
        </div>
      )}
    </Dialog>
  );
}
