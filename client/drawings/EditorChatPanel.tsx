// The project chat beside an open sheet: a switch on the editor's rail and a floating panel with
// the chat, which takes drawing locations from the sheet (a click on the page) and shows locations
// on this sheet in place; a location on another sheet opens that sheet.
import type { SupabaseClient } from '@supabase/supabase-js';
import { MessagesSquare, X } from 'lucide-react';
import { useMemo } from 'react';
import { useT } from '../core/i18n/i18n';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { IconButton } from '../core/ui/IconButton';
import type { DrawingRef, LocationCapture } from '../chat/chatRecords';
import { ChatView } from '../chat/ChatView';
import type { EditorPanelLink, EditorPanelView } from '../editor/chrome/editorPanelLink';
import { useFloatingPanel } from '../editor/chrome/useFloatingPanel';
import '../editor/chrome/floatingPanels.css';

// Right of the approval panel, so both can be open at once.
const START = { x: 440, y: 72 };

export interface EditorChatOptions {
  client: SupabaseClient;
  projectId: string;
  sheetId: string;
  /** Stored with a location as its label (the sheet's number or name). */
  sheetLabel: string;
  userId: string;
  role: Role;
  members: readonly MemberSummary[];
  /** Opens a location on another sheet. */
  onOpenLocation(ref: DrawingRef): void;
}

function EditorChatPanel({ options, view, onClose }: { options: EditorChatOptions; view: EditorPanelView; onClose(): void }) {
  const t = useT();
  const { at, headerProps } = useFloatingPanel(START);
  const { sheetId, sheetLabel, onOpenLocation } = options;
  const capture: LocationCapture = {
    capture: (onPicked) => {
      view.setStatus(t('chat.attachHint'));
      view.pick(
        (point) => {
          view.setStatus(t('chat.attached', { page: point.pageIndex + 1 }));
          onPicked({ sheet_id: sheetId, page_index: point.pageIndex, pin_x: point.x, pin_y: point.y, label: sheetLabel });
        },
        () => {
          view.setStatus('');
          onPicked(null);
        },
      );
    },
    cancel: () => view.pick(null),
  };
  return (
    <aside className="vd-float-panel vd-editor-chat" style={{ left: at.x, top: at.y }} aria-label={t('chat.panel')} data-testid="editor-chat">
      <header {...headerProps}>
        <strong>{t('chat.panel')}</strong>
        <IconButton icon={X} label={t('chat.closePanel')} className="vd-float-close" onPointerDown={(e) => e.stopPropagation()} onClick={onClose} />
      </header>
      <div className="vd-editor-chat-body">
        <ChatView
          client={options.client}
          projectId={options.projectId}
          userId={options.userId}
          role={options.role}
          members={options.members}
          docked
          locationCapture={view.pageIndex === null ? null : capture}
          onOpenLocation={(ref) => {
            if (ref.sheet_id === sheetId) view.show({ pageIndex: ref.page_index, x: ref.pin_x, y: ref.pin_y });
            else onOpenLocation(ref);
          }}
        />
      </div>
    </aside>
  );
}

export function useEditorChat(options: EditorChatOptions): EditorPanelLink {
  const t = useT();
  return useMemo(
    () => ({
      id: 'chat',
      label: t('chat.panel'),
      icon: MessagesSquare,
      render: (view, close) => <EditorChatPanel options={options} view={view} onClose={close} />,
    }),
    [t, options],
  );
}
