// The editor's top bar: the product mark, the read-only badge, opening and adding files, the
// controls features put in (`children`), the shortcut list toggle, undo and redo, and the save
// button a view may add (`save`).
import type { ReactNode } from 'react';
import { useT } from '../../core/i18n/i18n';

interface Props {
  /** The read-only badge's text; none when the view may edit. */
  readOnlyBadge: string | null;
  /** Opening replaces the open files; adding is offered once a file is open. */
  onOpen: (() => void) | null;
  onAdd: (() => void) | null;
  shortcutsOpen: boolean;
  onToggleShortcuts(): void;
  canUndo: boolean;
  canRedo: boolean;
  onUndo(): void;
  onRedo(): void;
  save?: ReactNode;
  children?: ReactNode;
}

export function EditorTopBar({ readOnlyBadge, onOpen, onAdd, shortcutsOpen, onToggleShortcuts, canUndo, canRedo, onUndo, onRedo, save, children }: Props) {
  const t = useT();
  return (
    <header className="vd-topbar">
      <span className="vd-mark">{t('app.name')}</span>
      <div className="vd-actions">
        {readOnlyBadge && <span className="vd-readonly">{readOnlyBadge}</span>}
        {onOpen && (
          <button type="button" className="vd-button" onClick={onOpen}>
            {t('editor.openPdf')}
          </button>
        )}
        {onAdd && (
          <button type="button" className="vd-button" onClick={onAdd}>
            {t('editor.addPdf')}
          </button>
        )}
        {children}
        <button type="button" className="vd-button" aria-pressed={shortcutsOpen} onClick={onToggleShortcuts}>
          {t('editor.shortcuts')}
        </button>
        <button type="button" className="vd-icon" title={t('editor.undo')} aria-label={t('editor.undo')} disabled={!canUndo} onClick={onUndo}>
          ↶
        </button>
        <button type="button" className="vd-icon" title={t('editor.redo')} aria-label={t('editor.redo')} disabled={!canRedo} onClick={onRedo}>
          ↷
        </button>
        {save}
      </div>
    </header>
  );
}
