// A sheet opened in the editor: its stored file, read-only for past versions and viewers.
import type { SupabaseClient } from '@supabase/supabase-js';
import { lazy, Suspense, useEffect, useMemo, useRef, useState } from 'react';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { useOnline } from '../core/shell/useOnline';
import { useSheetCollaboration } from '../collab/useSheetCollaboration';
import { useT } from '../core/i18n/i18n';
import { toast } from '../core/ui/toastService';
import { EditorView } from '../views/EditorView';
import type { IncomingFile } from '../editor/documents/openDocument';
import { openSheetFile } from './openSheetFile';
import type { SheetRecord } from './sheetRecord';
import { listChainVersions } from './sheetService';
import { useIssuePins } from '../workflows/useIssuePins';
import { useApprovalPanel } from '../forms/approval/useApprovalPanel';
import { useEditorChat } from './EditorChatPanel';
import type { DrawingRef } from '../chat/chatRecords';
import { sheetCalibrationStore } from './sheetCalibrationStore';
import { countSheetRows, loadSheetMarkups } from '../sync/markupService';
import { sheetMarkupSource } from '../sync/sheetMarkupSource';
import { sheetPersistence } from '../sync/sheetPersistence';
import { leaveEndpoint } from '../sync/leaveEndpoint';
import { offlineMarkupSource, withOfflineSaving } from '../sync/offline/offlineSheet';
import { useGateState } from '../sync/versionGate/gateState';
import { can } from '../core/projects/capabilities';
import { SheetCommentsDialog } from '../notify/SheetCommentsDialog';
import { ShareDialog } from '../notify/ShareDialog';
import { InviteDialog } from '../members/InviteDialog';
import type { PagePin } from '../editor/canvas/useMarkupReveal';
import { backendAxProxy, projectPromotion } from '../ai/aiLink';

export interface SheetEditorProps {
  client: SupabaseClient;
  sheet: SheetRecord;
  userId: string;
  role: Role;
  members?: readonly MemberSummary[];
  /** The project's member list should be read again (an invitation went out from the editor). */
  onMembersChanged?: () => void;
  /** A markup to show once the sheet's markups are loaded ("도면에서 보기"). */
  focusMarkupId?: string | null;
  /** A spot to show once the drawing is open (a chat message's drawing location). */
  focusPin?: PagePin | null;
  /** An inspection item to show in the punch-list panel. */
  focusIssueId?: string | null;
  /** Opens a chat message's drawing location on another sheet. */
  onOpenLocation?(ref: DrawingRef): void;
  onClose(): void;
}

// The 3D viewer and its scene library load only when a model is opened.
const IfcSheet = lazy(() => import('./ifc/IfcSheet').then((m) => ({ default: m.IfcSheet })));

/** A sheet in the view its file type needs: IFC models in the 3D viewer, every other drawing in the editor. */
export function SheetEditor(props: SheetEditorProps) {
  const t = useT();
  if (props.sheet.fileType === 'ifc')
    return (
      <Suspense fallback={<span className="vd-muted">{t('ifc.loading')}</span>}>
        <IfcSheet client={props.client} sheet={props.sheet} userId={props.userId} role={props.role} onClose={props.onClose} />
      </Suspense>
    );
  return <DrawingSheetEditor {...props} />;
}

function DrawingSheetEditor({
  client,
  sheet,
  userId,
  role,
  members = [],
  onMembersChanged,
  focusMarkupId = null,
  focusPin = null,
  focusIssueId = null,
  onOpenLocation,
  onClose,
}: SheetEditorProps) {
  const t = useT();
  const [file, setFile] = useState<IncomingFile | null>(null);
  // A missing file is kept as a flag, not a text, so a change of language does not fetch the drawing again.
  const [error, setError] = useState<string | null>(null);
  const [noFile, setNoFile] = useState(false);
  const [dialog, setDialog] = useState<'comments' | 'share' | 'invite' | null>(null);
  const [offlineReadOnly, setOfflineReadOnly] = useState(false);
  const past = !sheet.isCurrent;
  const readOnly = past || role === 'viewer' || offlineReadOnly;
  // The markup source outlives a change of language (a new source would load the markups again).
  const textRef = useRef(t);
  useEffect(() => {
    textRef.current = t;
  }, [t]);
  const binding = useMemo(() => ({ sheetId: sheet.id, projectId: sheet.projectId, userId }), [sheet.id, sheet.projectId, userId]);
  const loadMarkups = useMemo(
    () =>
      offlineMarkupSource(
        client,
        binding,
        sheetMarkupSource(client, sheet.id, !readOnly, (n) => toast.error(textRef.current('editor.markupsSkipped', { n }))),
      ),
    [client, binding, sheet.id, readOnly],
  );
  const persistence = useMemo(
    () => (readOnly ? null : withOfflineSaving(sheetPersistence(client, binding, leaveEndpoint()), binding)),
    [client, binding, readOnly],
  );
  const gate = useGateState();
  const calibrations = useMemo(() => sheetCalibrationStore(client, sheet), [client, sheet]);
  const online = useOnline();
  const session = useMemo(() => ({ userId, role }), [userId, role]);
  const collaboration = useSheetCollaboration({
    client,
    projectId: sheet.projectId,
    sheetId: sheet.id,
    userId,
    role,
    members: useMemo(() => members.map((m) => ({ userId: m.id, name: m.name, role: m.role })), [members]),
    enabled: !past,
    online,
    loadMarkups: useMemo(() => () => loadSheetMarkups(client, sheet.id), [client, sheet.id]),
    countMarkups: useMemo(() => () => countSheetRows(client, sheet.id), [client, sheet.id]),
    onShare: () => setDialog('invite'),
  });
  const { seeding } = collaboration;
  // Items pinned on earlier versions of the drawing stay on it: the chain is every version's id.
  const [chainIds, setChainIds] = useState<readonly string[]>([sheet.id]);
  useEffect(() => {
    if (!sheet.sheetNo) return;
    let wanted = true;
    listChainVersions(client, sheet.projectId, sheet.sheetNo).then(
      (versions) => wanted && setChainIds([sheet.id, ...versions.map((v) => v.id)]),
      () => undefined,
    );
    return () => {
      wanted = false;
    };
  }, [client, sheet.id, sheet.projectId, sheet.sheetNo]);
  const issuePins = useIssuePins({
    client,
    projectId: sheet.projectId,
    sheetId: sheet.id,
    chainIds,
    sheetLabel: sheet.code || sheet.sheetNo || sheet.name,
    role,
    userId,
    members,
    focusIssueId,
  });
  const editorMarkups = useMemo(() => seeding(loadMarkups), [seeding, loadMarkups]);
  const approval = useApprovalPanel({ client, sheetId: sheet.id, userId, role, members });
  const openElsewhere = useRef(onOpenLocation);
  openElsewhere.current = onOpenLocation;
  const chat = useEditorChat(
    useMemo(
      () => ({
        client,
        projectId: sheet.projectId,
        sheetId: sheet.id,
        sheetLabel: sheet.code || sheet.sheetNo || sheet.name,
        userId,
        role,
        members,
        onOpenLocation: (ref: DrawingRef) => openElsewhere.current?.(ref),
      }),
      [client, sheet.projectId, sheet.id, sheet.code, sheet.sheetNo, sheet.name, userId, role, members],
    ),
  );
  const panels = useMemo(() => [approval, chat], [approval, chat]);
  const ai = useMemo(
    () => ({ proxy: backendAxProxy(client), promotion: past ? null : projectPromotion(client, sheet.projectId, sheet.id, role) }),
    [client, sheet.projectId, sheet.id, role, past],
  );

  useEffect(() => {
    let wanted = true;
    openSheetFile(client, sheet).then(
      (opened) => {
        if (!wanted) return;
        setOfflineReadOnly(opened.offlineReadOnly === true);
        if (opened.file) setFile(opened.file);
        else setNoFile(true);
      },
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, sheet]);

  // The way back and the sheet's name sit in the editor's own top bar, so nothing floats over the canvas.
  const bar = (
    <div className="vd-sheet-editor-bar">
      <button type="button" onClick={onClose}>
        {t('sheets.backToList')}
      </button>
      <span className="vd-sheet-editor-title">
        {sheet.name} v{sheet.versionNo}
      </span>
      {past && <span className="vd-role-badge">{t('sheets.pastVersion')}</span>}
      {!file && !error && !noFile && <span className="vd-muted">{t('sheets.opening')}</span>}
      {(error || noFile) && <span role="alert">{error ?? t('sheets.noFile')}</span>}
      <button type="button" onClick={() => setDialog('comments')}>
        {t('comments.open')}
      </button>
      {can(role, 'shareSheets') && (
        <button type="button" onClick={() => setDialog('share')}>
          {t('share.open')}
        </button>
      )}
      {dialog === 'comments' && (
        <SheetCommentsDialog
          client={client}
          projectId={sheet.projectId}
          sheetId={sheet.id}
          userId={userId}
          canComment={can(role, 'comment')}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog === 'invite' && (
        <InviteDialog
          client={client}
          projectId={sheet.projectId}
          sheetId={sheet.id}
          userId={userId}
          role={role}
          participants={collaboration.state.participants}
          members={members}
          onInvited={() => onMembersChanged?.()}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog === 'share' && <ShareDialog client={client} sheetId={sheet.id} ifc={sheet.fileType === 'ifc'} onClose={() => setDialog(null)} />}
    </div>
  );
  if (!file) return bar;
  return (
    <EditorView
      initialFile={file}
      allowOpen={false}
      readOnly={readOnly}
      readOnlyReason={past ? 'version' : role !== 'viewer' && offlineReadOnly ? 'offline' : 'role'}
      session={session}
      loadMarkups={editorMarkups}
      persistence={persistence}
      sheetCalibrations={calibrations}
      focusMarkupId={focusMarkupId}
      focusPin={focusPin}
      live={collaboration.link}
      lead={bar}
      sheetPins={issuePins}
      panels={panels}
      ai={ai}
      online={online && !gate.syncBlocked}
    />
  );
}
