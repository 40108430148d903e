// One drawing of the sheet list: code, name, version, scale label, markup count, and its versions.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useState } from 'react';
import { loadEngine } from '../core/engine/browser';
import type { Calibration } from '../core/engine/measure';
import { useT } from '../core/i18n/i18n';
import type { SheetRecord } from './sheetRecord';
import { listChainVersions } from './sheetService';
import { SheetThumbnail } from './thumbnails/SheetThumbnail';

export interface SheetCardProps {
  client: SupabaseClient;
  sheet: SheetRecord;
  onOpen(sheet: SheetRecord): void;
}

export function SheetCard({ client, sheet, onOpen }: SheetCardProps) {
  const t = useT();
  const [versions, setVersions] = useState<SheetRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  const toggleVersions = () => {
    if (versions) return setVersions(null);
    setError(null);
    listChainVersions(client, sheet.projectId, sheet.sheetNo ?? '').then(setVersions, (failure: Error) => setError(failure.message));
  };

  return (
    <li className="vd-sheet-card" data-sheet-id={sheet.id}>
      <SheetThumbnail client={client} sheet={sheet} />
      <button type="button" className="vd-sheet-open" disabled={!sheet.opensEditor} onClick={() => onOpen(sheet)}>
        {sheet.code && <span className="vd-sheet-code">{sheet.code}</span>}
        <strong className="vd-sheet-name">{sheet.name}</strong>
        <span className="vd-muted">{sheet.set}</span>
        {sheet.versionNo > 1 && <span className="vd-sheet-version">v{sheet.versionNo}</span>}
        <span className="vd-sheet-scale">{useScaleSummary(sheet.calibration)}</span>
        {sheet.markups > 0 && <span className="vd-muted">{t('sheets.markupCount', { n: sheet.markups })}</span>}
        {sheet.lockedAt && <span className="vd-role-badge">{t('sheets.locked')}</span>}
      </button>
      {sheet.sheetNo && (
        <button type="button" className="vd-link-button" onClick={toggleVersions}>
          {t('sheets.versions')}
        </button>
      )}
      {error && <p role="alert">{error}</p>}
      {versions && (
        <ul className="vd-sheet-versions" aria-label={t('sheets.versions')}>
          {versions.length === 0 && <li className="vd-muted">{t('sheets.noVersions')}</li>}
          {versions.map((v) => (
            <li key={v.id}>
              <button type="button" className="vd-link-button" disabled={!v.opensEditor} onClick={() => onOpen(v)}>
                v{v.versionNo} · {v.isCurrent ? t('sheets.currentVersion') : t('sheets.pastVersion')}
              </button>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

/** The engine's summary of a sheet's page calibrations ("1:100", "1:100 외", "미설정"); empty until it has loaded. */
function useScaleSummary(calibration: SheetRecord['calibration']): string {
  const [summary, setSummary] = useState('');
  useEffect(() => {
    let live = true;
    loadEngine().then(
      (engine) => live && setSummary(engine.measure.sheetScaleSummary(calibration as Record<string, Calibration>)),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [calibration]);
  return summary;
}
