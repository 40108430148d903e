// The editor's revision tools: the header toggles of version compare and text search, and the
// panel that is open (one at a time).
import { useT } from '../../core/i18n/i18n';
import type { DrawingDocument } from '../documents/drawingDocument';
import type { OpenFile } from '../files/fileSet';
import { TextSearchPanel } from '../search/TextSearchPanel';
import { ComparePanel } from './ComparePanel';
import './revisionTools.css';

export type RevisionPanel = 'compare' | 'search';

export function RevisionToolButtons({ open, onToggle }: { open: RevisionPanel | null; onToggle(panel: RevisionPanel | null): void }) {
  const t = useT();
  const toggle = (panel: RevisionPanel) => onToggle(open === panel ? null : panel);
  return (
    <>
      <button type="button" className="vd-button" aria-pressed={open === 'compare'} onClick={() => toggle('compare')}>
        {t('compare.title')}
      </button>
      <button type="button" className="vd-button" aria-pressed={open === 'search'} onClick={() => toggle('search')}>
        {t('search.title')}
      </button>
    </>
  );
}

interface PanelsProps {
  open: RevisionPanel | null;
  onClose(): void;
  files: readonly OpenFile[];
  activeId: string | null;
  inProject: boolean;
  doc: DrawingDocument | null;
  pageCount: number;
  pageIndex: number;
  onPage(pageIndex: number): void;
}

export function RevisionPanels({ open, onClose, ...props }: PanelsProps) {
  if (open === 'compare') return <ComparePanel files={props.files} activeId={props.activeId} inProject={props.inProject} onClose={onClose} />;
  if (open === 'search')
    return <TextSearchPanel doc={props.doc} pageCount={props.pageCount} pageIndex={props.pageIndex} onPage={props.onPage} onClose={onClose} />;
  return null;
}
