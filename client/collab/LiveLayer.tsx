// What the live session adds over the editor's canvas: remote cursors, the participants pile with
// the session status, the share button, and the collaboration panel.
import { Share2 } from 'lucide-react';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { permissionFor } from '../core/projects/capabilities';
import { Button } from '../core/ui/Button';
import type { Role } from '../core/projects/projectSummary';
import type { LiveCanvasView } from '../editor/live/liveLink';
import { CollaborationPanel } from './CollaborationPanel';
import type { CollabState } from './collaborationSession';
import { ParticipantsPile } from './ParticipantsPile';
import { RemoteCursors } from './RemoteCursors';
import './collab.css';

export interface LiveLayerProps {
  view: LiveCanvasView;
  state: CollabState;
  localUserId: string;
  role: Role;
  /** Opens the invite dialog; without it there is no "공유" button. */
  onShare?: () => void;
}

export function LiveLayer({ view, state, localUserId, role, onShare }: LiveLayerProps) {
  const t = useT();
  const [panel, setPanel] = useState(false);
  const online = state.participants.filter((p) => p.online).length;
  return (
    <>
      <RemoteCursors participants={state.participants} selfId={localUserId} view={view} />
      <div className="vd-collab-bar">
        <span className="vd-collab-status" data-testid="collab-status">
          {t('collab.status', { n: online })}
          {!permissionFor(role).canEdit && t('collab.readOnly')}
        </span>
        <ParticipantsPile participants={state.participants} selfId={localUserId} onOpen={() => setPanel(true)} />
        {onShare && (
          <Button variant="quiet" icon={Share2} onClick={onShare}>
            {t('collab.share')}
          </Button>
        )}
      </div>
      {panel && <CollaborationPanel available state={state} selfId={localUserId} role={role} onClose={() => setPanel(false)} />}
    </>
  );
}
