// The doc bar: file name, page navigation and "뷰 초기화".
import type { ReactNode } from 'react';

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
  return (
    <div className="vd-docbar" role="toolbar" aria-label="문서">
      <span className="vd-file-name">{fileName}</span>
      <button type="button" className="vd-icon" aria-label="이전 페이지" title="이전 페이지" disabled={page <= 0} onClick={() => onPage(page - 1)}>
        ‹
      </button>
      <span className="vd-page" data-testid="page-indicator">
        페이지 {page + 1}/{pageCount}
      </span>
      <button
        type="button"
        className="vd-icon"
        aria-label="다음 페이지"
        title="다음 페이지"
        disabled={page >= pageCount - 1}
        onClick={() => onPage(page + 1)}
      >
        ›
      </button>
      <button
        type="button"
        className="vd-icon"
        aria-pressed={contentSnap}
        aria-label={contentSnap ? '도면 스냅: 켜짐 (Alt: 일시 해제)' : '도면 스냅: 꺼짐'}
        title={contentSnap ? '도면 스냅: 켜짐 (Alt: 일시 해제)' : '도면 스냅: 꺼짐'}
        onClick={() => onContentSnap(!contentSnap)}
      >
        ∩
      </button>
      <button type="button" className="vd-button" onClick={onFit}>
        뷰 초기화
      </button>
      {children}
    </div>
  );
}
