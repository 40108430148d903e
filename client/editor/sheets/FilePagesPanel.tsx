// The open files' pages panel: every open file's pages as lazy thumbnails with markup badges.
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { OpenFile } from '../files/fileSet';
import { THUMB_WIDTH, ThumbnailQueue, thumbnailHeight } from './thumbnailQueue';
import { useT } from '../../core/i18n/i18n';

interface Props {
  files: readonly OpenFile[];
  activeId: string | null;
  pageIndex: number;
  totalMarkups: number;
  /** Markups of the active file by page index. */
  markupsByPage: ReadonlyMap<number, number>;
  queue: ThumbnailQueue;
  canAdd: boolean;
  onChoose(fileId: string, pageIndex: number): void;
  onRemove(fileId: string): void;
  onAdd(): void;
}

export function FilePagesPanel(props: Props) {
  const t = useT();
  const { files, activeId, totalMarkups, canAdd, onAdd, onRemove, onChoose } = props;
  // The list scrolls on its own, so nearness is measured against it rather than the window.
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  return (
    <aside className="vd-sheets" aria-label={t('editor.sheetList')} ref={setScroller}>
      <div className="vd-sheets-header" title={t('editor.sheetListTotal')}>
        {t(totalMarkups === 1 ? 'editor.markupCountOne' : 'editor.markupCount', { n: totalMarkups })}
      </div>
      {files.map((file) => (
        <section key={file.id} className="vd-sheet-file" data-file-id={file.id}>
          <header className={file.id === activeId ? 'active' : undefined}>
            <button type="button" className="vd-sheet-name" title={file.fileName} onClick={() => onChoose(file.id, 0)}>
              {file.fileName}
            </button>
            {files.length > 1 && (
              <button
                type="button"
                className="vd-icon"
                title={t('editor.removeFromSet')}
                aria-label={t('editor.removeFromSet')}
                onClick={() => onRemove(file.id)}
              >
                ×
              </button>
            )}
          </header>
          {Array.from({ length: file.pageCount }, (_, page) => (
            <Thumbnail key={page} file={file} page={page} scroller={scroller} {...props} />
          ))}
        </section>
      ))}
      {canAdd && (
        <button type="button" className="vd-button" onClick={onAdd}>
          {t('editor.addPdf')}
        </button>
      )}
    </aside>
  );
}

/** Within this distance of the visible area a thumbnail is rendered. */
const LAZY_MARGIN = '300px';

function Thumbnail({
  file,
  page,
  scroller,
  activeId,
  pageIndex,
  markupsByPage,
  queue,
  onChoose,
}: Props & { file: OpenFile; page: number; scroller: HTMLElement | null }) {
  const t = useT();
  const ref = useRef<HTMLButtonElement>(null);
  const url = useSyncExternalStore(
    (listener) => queue.subscribe(listener),
    () => queue.get(file.id, page),
  );
  const isActive = file.id === activeId && page === pageIndex;

  useEffect(() => {
    const element = ref.current;
    if (!element || url) return;
    if (isActive) queue.request(file.id, file.doc, page);
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) queue.request(file.id, file.doc, page);
      },
      { root: scroller, rootMargin: LAZY_MARGIN },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [file, page, url, isActive, queue, scroller]);

  let size: { width: number; height: number } | null = null;
  try {
    size = file.doc.getPageSize(page);
  } catch {
    size = null;
  }
  const count = file.id === activeId ? (markupsByPage.get(page) ?? 0) : 0;
  return (
    <button
      ref={ref}
      type="button"
      className={`vd-thumb${isActive ? ' active' : ''}`}
      data-testid={`thumb-${file.id}-${page}`}
      aria-current={isActive ? 'page' : undefined}
      onClick={() => onChoose(file.id, page)}
    >
      <span className="vd-thumb-image" style={{ width: THUMB_WIDTH, height: thumbnailHeight(size) }}>
        {url && <img src={url} alt={t('editor.pageThumb', { n: page + 1 })} width={THUMB_WIDTH} height={thumbnailHeight(size)} />}
      </span>
      <span className="vd-thumb-label">{page + 1}</span>
      {count > 0 && (
        <span className="vd-page-count-badge" title={t('editor.pageMarkups', { n: count })}>
          {count}
        </span>
      )}
    </button>
  );
}
