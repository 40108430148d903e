// The help button in the shell bar: the help pages, feedback and bug reports.
import { Bug, CircleHelp, LifeBuoy, MessageSquarePlus } from 'lucide-react';
import { useState } from 'react';
import { publicWebOrigin } from '../backend/backendSettings';
import { useT } from '../i18n/i18n';
import { Button } from '../ui/Button';
import { Menu } from '../ui/Menu';
import { FeedbackDialog, type FeedbackType } from './FeedbackDialog';

export function HelpMenu({ projectId }: { projectId: string | null }) {
  const t = useT();
  const [feedback, setFeedback] = useState<FeedbackType | null>(null);

  return (
    <div className="vd-help">
      <Menu
        trigger={
          <Button icon={CircleHelp} className="vd-help-button">
            <span className="vd-compact-label">{t('help.button')}</span>
          </Button>
        }
        entries={[
          { kind: 'item', label: t('help.help'), icon: LifeBuoy, run: () => window.open(`${publicWebOrigin()}/help`, '_blank', 'noopener') },
          { kind: 'item', label: t('help.feedback'), icon: MessageSquarePlus, run: () => setFeedback('feature') },
          { kind: 'item', label: t('help.bug'), icon: Bug, run: () => setFeedback('bug') },
        ]}
      />
      {feedback && <FeedbackDialog preset={feedback} projectId={projectId} onClose={() => setFeedback(null)} />}
    </div>
  );
}
