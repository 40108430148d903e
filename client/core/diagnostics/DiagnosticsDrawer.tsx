// The session diagnostics drawer for support: filters, search, copy, download, clear and verbose.
import { useEffect, useMemo, useState } from 'react';
import { useT } from '../i18n/i18n';
import { downloadBytes } from '../platform/webAdapter';
import { diagnostics } from './diagnostics';
import { dumpFileName, errorBadge, filterEntries, type DrawerFilter } from './drawerFilter';
import type { DiagLevel } from './log';
import './diagnostics.css';

const LEVELS: (DiagLevel | 'all')[] = ['all', 'info', 'warn', 'error'];

function useLogVersion(): number {
  const [version, setVersion] = useState(0);
  useEffect(() => diagnostics().subscribe(() => setVersion((v) => v + 1)), []);
  return version;
}

export function DiagnosticsDrawer({ initiallyOpen }: { initiallyOpen: boolean }) {
  const t = useT();
  const log = diagnostics();
  const version = useLogVersion();
  const [open, setOpen] = useState(initiallyOpen);
  const [filter, setFilter] = useState<DrawerFilter>({ tag: null, level: 'all', search: '' });

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey && event.shiftKey && event.key.toLowerCase() === 'd') {
        event.preventDefault();
        setOpen((o) => !o);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const entries = log.entries();
  // The log mutates in place; `version` marks each change.
  const shown = useMemo(() => filterEntries(entries, filter), [entries, filter, version]);
  const tags = useMemo(() => [...new Set(entries.map((e) => e.tag))].sort(), [entries, version]);
  const badge = errorBadge(entries);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(log.dump());
      log.info('diag', '로그를 클립보드에 복사함');
    } catch (error) {
      log.warn('diag', '클립보드 복사 실패', { error: String(error) });
    }
  };
  const download = () => downloadBytes(dumpFileName(new Date()), new TextEncoder().encode(log.dump()), 'application/json');

  return (
    <>
      <button type="button" className="vd-diag-launcher" title={t('diag.launcher')} aria-label={t('diag.launcher')} onClick={() => setOpen((o) => !o)}>
        ⓘ{badge && <span className="vd-diag-badge">{badge}</span>}
      </button>
      {open && (
        <aside className="vd-diag-drawer" role="dialog" aria-label={t('diag.title')}>
          <header>
            <strong>{t('diag.title')}</strong>
            <span className="vd-diag-count">{`${shown.length}/${entries.length}`}</span>
            <button type="button" className="vd-icon-button" aria-label={t('common.close')} onClick={() => setOpen(false)}>
              ×
            </button>
          </header>
          <div className="vd-diag-filters">
            <select aria-label={t('diag.allTags')} value={filter.tag ?? ''} onChange={(e) => setFilter({ ...filter, tag: e.target.value || null })}>
              <option value="">{t('diag.allTags')}</option>
              {tags.map((tag) => (
                <option key={tag} value={tag}>
                  {tag}
                </option>
              ))}
            </select>
            <select aria-label="level" value={filter.level} onChange={(e) => setFilter({ ...filter, level: e.target.value as DrawerFilter['level'] })}>
              {LEVELS.map((level) => (
                <option key={level} value={level}>
                  {level === 'all' ? t('diag.level.all') : level}
                </option>
              ))}
            </select>
            <input
              type="search"
              placeholder={t('diag.search')}
              aria-label={t('diag.search')}
              value={filter.search}
              onChange={(e) => setFilter({ ...filter, search: e.target.value })}
            />
          </div>
          <div className="vd-diag-actions">
            <button type="button" onClick={() => void copy()}>
              {t('diag.copy')}
            </button>
            <button type="button" onClick={download}>
              {t('diag.download')}
            </button>
            <button type="button" onClick={() => log.clear()}>
              {t('diag.clear')}
            </button>
            <label>
              <input type="checkbox" checked={log.verbose} onChange={(e) => log.setVerbose(e.target.checked)} /> {t('diag.verbose')}
            </label>
          </div>
          <ol className="vd-diag-list">
            {shown.map((entry) => (
              <li key={entry.seq} className={`vd-diag-${entry.level}`}>
                <time>{new Date(entry.t).toLocaleTimeString()}</time> <b>{entry.tag}</b> {entry.msg}
                {entry.data !== undefined && <pre>{JSON.stringify(entry.data)}</pre>}
              </li>
            ))}
          </ol>
          {log.prior().length > 0 && (
            <p className="vd-diag-prior">
              {t('diag.prior')}: {log.prior().length}
            </p>
          )}
        </aside>
      )}
    </>
  );
}
