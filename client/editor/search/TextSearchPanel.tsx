// "도면 텍스트 검색": searches the text layer of every page of the open drawing. The text is read
// once per document, on the first query; a page whose text cannot be read counts as empty.
import { X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { useT } from '../../core/i18n/i18n';
import { IconButton } from '../../core/ui/IconButton';
import type { DrawingDocument } from '../documents/drawingDocument';
import { normalisePageText, searchPages } from '../kernels/textSearch';

interface Props {
  doc: DrawingDocument | null;
  pageCount: number;
  pageIndex: number;
  onPage(pageIndex: number): void;
  onClose(): void;
}

async function extractTexts(doc: DrawingDocument, pageCount: number): Promise<string[]> {
  const texts: string[] = [];
  for (let i = 0; i < pageCount; i++) {
    try {
      texts.push(normalisePageText(await doc.getText(i)));
    } catch (error) {
      diagnostics().warn('search', 'page text failed', { page: i, error: String(error) });
      texts.push('');
    }
  }
  return texts;
}

export function TextSearchPanel({ doc, pageCount, pageIndex, onPage, onClose }: Props) {
  const t = useT();
  const [query, setQuery] = useState('');
  const [texts, setTexts] = useState<string[] | null>(null);
  const [extracting, setExtracting] = useState(false);
  const forDoc = useRef<DrawingDocument | null>(null);

  // Another document clears the text and the query.
  useEffect(() => {
    forDoc.current = doc;
    setTexts(null);
    setQuery('');
    setExtracting(false);
  }, [doc]);

  useEffect(() => {
    if (!doc || texts || extracting || query.trim() === '') return;
    setExtracting(true);
    void extractTexts(doc, pageCount).then((read) => {
      if (forDoc.current !== doc) return;
      setTexts(read);
      setExtracting(false);
    });
  }, [doc, pageCount, texts, extracting, query]);

  const result = useMemo(() => (texts && query.trim() ? searchPages(texts, query) : null), [texts, query]);
  const scanned = texts !== null && texts.every((text) => text === '');

  let status: string | null = null;
  if (query.trim() === '') status = t('search.empty');
  else if (extracting || !texts) status = t('search.extracting');
  else if (scanned) status = t('search.scanned');
  else if (result && result.total === 0) status = t('search.none');

  return (
    <aside className="vd-search" aria-label={t('search.title')}>
      <header>
        <strong>{t('search.title')}</strong>
        <IconButton icon={X} label={t('search.close')} onClick={onClose} />
      </header>
      <input
        type="search"
        className="vd-input"
        aria-label={t('search.query')}
        placeholder={t('search.query')}
        value={query}
        onChange={(e) => setQuery(e.target.value)}
      />
      {status && <p className="vd-muted">{status}</p>}
      {result && result.total > 0 && !scanned && (
        <>
          <p>{t('search.summary', { total: result.total, pages: result.pages.length })}</p>
          <ul className="vd-search-results">
            {result.pages.map((page) => (
              <li key={page.pageIndex}>
                <button
                  type="button"
                  className={page.pageIndex === pageIndex ? 'vd-search-page is-current' : 'vd-search-page'}
                  aria-current={page.pageIndex === pageIndex}
                  onClick={() => onPage(page.pageIndex)}
                >
                  <strong>{t('search.page', { n: page.pageIndex + 1 })}</strong>
                  <span className="vd-muted">{t(page.count === 1 ? 'search.matchesOne' : 'search.matches', { n: page.count })}</span>
                  {page.snippets.map((s, i) => (
                    <span key={i} className="vd-search-snippet">
                      {s.before}
                      <mark>{s.hit}</mark>
                      {s.after}
                    </span>
                  ))}
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </aside>
  );
}
