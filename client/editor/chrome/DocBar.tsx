// The doc bar: file name, page navigation and "뷰 초기화".
import type { ReactNode } from 'react';
import { useT } from '../../core/i18n/i18n';

interface Props {
  fileName: string;
  page: number;
  pageCount: number;
  onPage(page: number): void;
  onFit(): void;
  contentSnap: boolean;
  onContentSnap(on: boolean): void;
  /** Extra status at the bar's end (the save badge). */
  children?: ReactNode;
}

export function DocBar({ fileName, page, pageCount, onPage, onFit, contentSnap, onContentSnap, children }: Props) {
  const t = useT();
  return (
    <div className="vd-docbar" role="toolbar" aria-label={t('editor.docBar')}>
      <span className="vd-file-name">{fileName}</span>
      <button
        type="button"
        className="vd-icon"
        aria-label={t('editor.prevPage')}
        title={t('editor.prevPage')}
        disabled={page <= 0}
        onClick={() => onPage(page - 1)}
      >
        ‹
      </button>
      <span className="vd-page" data-testid="page-indicator">
        {t('editor.pageOf', { n: page + 1, total: pageCount })}
      </span>
      <button
        type="button"
        className="vd-icon"
        aria-label={t('editor.nextPage')}
        title={t('editor.nextPage')}
        disabled={page >= pageCount - 1}
        onClick={() => onPage(page + 1)}
      >
        ›
      </button>
      <button
        type="button"
        className="vd-icon"
        aria-pressed={contentSnap}
        aria-label={t(contentSnap ? 'editor.snapOn' : 'editor.snapOff')}
        title={t(contentSnap ? 'editor.snapOn' : 'editor.snapOff')}
        onClick={() => onContentSnap(!contentSnap)}
      >
        ∩
      </button>
      <button type="button" className="vd-button" onClick={onFit}>
        {t('editor.resetView')}
      </button>
      {children}
    </div>
  );
}
