// The floating help button: the help pages, feedback and bug reports.
import { useEffect, useRef, useState } from 'react';
import { publicWebOrigin } from '../backend/backendSettings';
import { useT } from '../i18n/i18n';
import { FeedbackDialog, type FeedbackType } from './FeedbackDialog';

export function HelpMenu({ projectId }: { projectId: string | null }) {
  const t = useT();
  const [open, setOpen] = useState(false);
  const [feedback, setFeedback] = useState<FeedbackType | null>(null);
  const menuRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('pointerdown', onPress);
    window.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPress);
      window.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const startFeedback = (kind: FeedbackType) => {
    setOpen(false);
    setFeedback(kind);
  };

  return (
    <div className="vd-help" ref={menuRef}>
      {open && (
        <div className="vd-help-menu" role="menu">
          <button type="button" role="menuitem" onClick={() => window.open(`${publicWebOrigin()}/help`, '_blank', 'noopener')}>
            {t('help.help')}
          </button>
          <button type="button" role="menuitem" onClick={() => startFeedback('feature')}>
            {t('help.feedback')}
          </button>
          <button type="button" role="menuitem" onClick={() => startFeedback('bug')}>
            {t('help.bug')}
          </button>
        </div>
      )}
      <button type="button" className="vd-help-button" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        {t('help.button')}
      </button>
      {feedback && <FeedbackDialog preset={feedback} projectId={projectId} onClose={() => setFeedback(null)} />}
    </div>
  );
}
