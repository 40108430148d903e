// A project's page: tabs, with the sheet list first.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useSheetCountFeed } from '../collab/useSheetCountFeed';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import { setsOfSheets, type ProjectSummary } from '../core/projects/projectSummary';
import { SheetList } from './list/SheetList';
import { OverviewTab } from './OverviewTab';
import { PinsButton } from './PinsDialog';
import { SettingsTab } from './SettingsTab';
import { SheetEditor } from './SheetEditor';
import type { SheetRecord } from './sheetRecord';
import { listCurrentSheets } from './sheetService';
import { MembersTab } from '../members/MembersTab';
import { ChatView } from '../chat/ChatView';
import type { DrawingRef } from '../chat/chatRecords';
import type { ProjectFocus } from '../core/shell/projectFocus';
import { toast } from '../core/ui/toastService';
import type { PagePin } from '../editor/canvas/useMarkupReveal';
import { UploadDialog } from './UploadDialog';
import { useUploadRun } from './useUploadRun';
import { ProjectAnnotations } from '../sync/ProjectAnnotations';
import { IssuesTab } from '../workflows/IssuesTab';
import { SubmittalsTab } from '../workflows/SubmittalsTab';
import { ChangeOrdersPanel } from '../workflows/ChangeOrdersPanel';
import { DailyLogsTab } from '../forms/DailyLogsTab';
import { InspectionsTab } from '../forms/InspectionsTab';
import { RfisTab } from '../workflows/RfisTab';
import { sheetChoiceLabel } from '../workflows/NewRfiDialog';
import {
  ClipboardCheck,
  FileCheck2,
  FileDiff,
  FileQuestion,
  FileStack,
  HardHat,
  NotebookPen,
  LayoutDashboard,
  MessageSquareText,
  MessagesSquare,
  Settings,
  Upload,
  Users,
  X,
  type LucideIcon,
} from 'lucide-react';
import { Button } from '../core/ui/Button';
import { IconButton } from '../core/ui/IconButton';
import { Tabs } from '../core/ui/Tabs';
import './drawings.css';

type Tab =
  'overview' | 'sheets' | 'annotations' | 'issues' | 'rfis' | 'submittals' | 'changeOrders' | 'dailyLogs' | 'inspections' | 'chat' | 'members' | 'settings';
const TABS: readonly Tab[] = [
  'overview',
  'sheets',
  'annotations',
  'issues',
  'rfis',
  'submittals',
  'changeOrders',
  'dailyLogs',
  'inspections',
  'chat',
  'members',
  'settings',
];
const TAB_ICONS: Record<Tab, LucideIcon> = {
  overview: LayoutDashboard,
  sheets: FileStack,
  annotations: MessageSquareText,
  issues: ClipboardCheck,
  rfis: FileQuestion,
  submittals: FileCheck2,
  changeOrders: FileDiff,
  dailyLogs: NotebookPen,
  inspections: HardHat,
  chat: MessagesSquare,
  members: Users,
  settings: Settings,
};

export interface ProjectViewProps {
  client: SupabaseClient;
  project: ProjectSummary;
  userId: string;
  onBack(): void;
  onChanged(): void;
  /** A sheet to open as soon as the list is read (a sheet link, an accepted invitation). */
  queuedSheetId?: string | null;
  onQueuedSheetTaken?(): void;
  /** The sheet the shell's address names as open; null closes the editor (Back from a sheet). */
  openSheetId?: string | null;
  /** Tells the shell which sheet is open (null: none), so that the address follows. */
  onSheetOpened?(sheetId: string | null): void;
  /** A record to show in its tab (a notification's target); handed back through `onFocusTaken`. */
  focus?: ProjectFocus | null;
  onFocusTaken?(): void;
}

/** The tab showing each kind of record that a notification can lead to. */
const FOCUS_TAB: Partial<Record<ProjectFocus['kind'], Tab>> = { channel: 'chat', issue: 'issues', rfi: 'rfis', submittal: 'submittals' };

export function ProjectView(props: ProjectViewProps) {
  const {
    client,
    project,
    userId,
    onBack,
    onChanged,
    queuedSheetId,
    onQueuedSheetTaken,
    openSheetId = null,
    onSheetOpened,
    focus = null,
    onFocusTaken,
  } = props;
  const t = useT();
  const [tab, setTab] = useState<Tab>(() => (focus && FOCUS_TAB[focus.kind]) || 'sheets');
  // The record a notification asked for, kept for its tab after the shell's request is taken.
  const [shown, setShown] = useState<ProjectFocus | null>(focus);
  // Counts requests, so that asking again for the same record shows it again.
  const [requests, setRequests] = useState(0);
  const [sheets, setSheets] = useState<SheetRecord[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [uploading, setUploading] = useState(false);
  const [opened, setOpened] = useState<{ sheet: SheetRecord; focusMarkupId: string | null; focusPin: PagePin | null } | null>(null);
  const open = opened?.sheet ?? null;
  const sheetOpened = useRef(onSheetOpened);
  sheetOpened.current = onSheetOpened;
  const setOpen = useCallback((sheet: SheetRecord | null, focusMarkupId: string | null = null, focusPin: PagePin | null = null) => {
    setOpened(sheet ? { sheet, focusMarkupId, focusPin } : null);
    sheetOpened.current?.(sheet?.id ?? null);
  }, []);

  const focusTaken = useRef(onFocusTaken);
  focusTaken.current = onFocusTaken;
  useEffect(() => {
    if (!focus) return;
    const wanted = FOCUS_TAB[focus.kind];
    if (wanted) {
      setTab(wanted);
      setShown(focus);
      setRequests((n) => n + 1);
    }
    focusTaken.current?.();
  }, [focus]);
  const shownId = (kind: ProjectFocus['kind']) => (shown?.kind === kind ? shown.id : null);
  const shownKey = (kind: ProjectFocus['kind']) => `${shownId(kind) ?? ''}:${requests}`;

  // A chat location opens its sheet at the pin: the version it was placed on while it is current,
  // else the chain's current sheet when that is the first version.
  const openLocation = (ref: DrawingRef) => {
    const sheet = sheets?.find((s) => s.id === ref.sheet_id) ?? sheets?.find((s) => s.id === ref.chain_id);
    if (!sheet?.opensEditor) {
      toast.error(t('chat.locationMissing'));
      return;
    }
    setOpen(sheet, null, { pageIndex: ref.page_index, x: ref.pin_x, y: ref.pin_y });
  };
  const mayUpload = can(project.myRole, 'uploadSheets');
  const sheetLabel = useCallback(
    (id: string) => {
      const sheet = sheets?.find((s) => s.id === id);
      return sheet ? sheetChoiceLabel(sheet) : null;
    },
    [sheets],
  );

  const reload = useCallback(() => {
    setAttempt((a) => a + 1);
    onChanged();
  }, [onChanged]);
  const upload = useUploadRun(client, reload);
  useSheetCountFeed(client, project.id, (id, markups) =>
    setSheets((list) => list && list.map((s) => (s.id === id && s.markups !== markups ? { ...s, markups } : s))),
  );

  useEffect(() => {
    let wanted = true;
    setLoadError(null);
    listCurrentSheets(client, project.id).then(
      (list) => wanted && setSheets(list),
      (failure: Error) => wanted && setLoadError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, project.id, attempt]);

  useEffect(() => {
    if (!queuedSheetId || !sheets) return;
    const queued = sheets.find((s) => s.id === queuedSheetId);
    if (queued?.opensEditor) setOpen(queued);
    onQueuedSheetTaken?.();
  }, [queuedSheetId, sheets, onQueuedSheetTaken, setOpen]);

  // The list is read again on the way back: the editor may have changed the sheet (its scale).
  const close = useCallback(() => {
    setOpened(null);
    setAttempt((a) => a + 1);
  }, []);
  // Back (or any move of the address) away from the open sheet closes it.
  const openId = open?.id ?? null;
  const followsAddress = onSheetOpened !== undefined;
  useEffect(() => {
    if (followsAddress && openId && openSheetId !== openId && !queuedSheetId) close();
  }, [followsAddress, openId, openSheetId, queuedSheetId, close]);

  if (opened) {
    return (
      <SheetEditor
        key={opened.sheet.id}
        client={client}
        sheet={opened.sheet}
        focusMarkupId={opened.focusMarkupId}
        focusPin={opened.focusPin}
        userId={userId}
        role={project.myRole}
        members={project.members}
        onMembersChanged={onChanged}
        onOpenLocation={openLocation}
        onClose={() => {
          close();
          sheetOpened.current?.(null);
        }}
      />
    );
  }

  return (
    <section className="vd-project">
      <Button variant="link" onClick={onBack}>
        {t('project.back')}
      </Button>
      <h1>{project.name}</h1>
      <Tabs<Tab>
        label={project.name}
        value={tab}
        onChange={setTab}
        items={TABS.map((name) => ({ value: name, label: t(`projectTab.${name}`), icon: TAB_ICONS[name] }))}
      >
        {tab === 'members' && (
          <MembersTab client={client} projectId={project.id} projectRole={project.myRole} userId={userId} onChanged={onChanged} onLeft={onBack} />
        )}
        {tab === 'overview' && <OverviewTab project={project} onOpenTab={setTab} />}
        {tab === 'settings' && (
          <SettingsTab
            client={client}
            project={project}
            onSaved={onChanged}
            onDeleted={() => {
              onChanged();
              onBack();
            }}
          />
        )}
        {tab === 'chat' && (
          <ChatView
            key={shownKey('channel')}
            initialChannelId={shownId('channel')}
            client={client}
            projectId={project.id}
            userId={userId}
            role={project.myRole}
            members={project.members}
            onOpenLocation={openLocation}
          />
        )}
        {tab === 'annotations' && (
          <ProjectAnnotations
            client={client}
            projectId={project.id}
            userId={userId}
            sheets={sheets ?? []}
            members={project.members}
            onOpenSheet={(id, annId) => setOpen(sheets?.find((s) => s.id === id) ?? null, annId)}
          />
        )}
        {tab === 'issues' && (
          <IssuesTab
            key={shownKey('issue')}
            initialSelectedId={shownId('issue')}
            client={client}
            projectId={project.id}
            role={project.myRole}
            members={project.members}
            userId={userId}
          />
        )}
        {tab === 'submittals' && (
          <SubmittalsTab
            client={client}
            projectId={project.id}
            projectName={project.name}
            role={project.myRole}
            userId={userId}
            members={project.members}
            sheets={(sheets ?? []).map((s) => ({ id: s.id, label: sheetChoiceLabel(s) }))}
            onOpenSheet={(id) => setOpen(sheets?.find((s) => s.id === id) ?? null)}
          />
        )}
        {tab === 'changeOrders' && <ChangeOrdersPanel client={client} projectId={project.id} projectName={project.name} role={project.myRole} />}
        {tab === 'dailyLogs' && <DailyLogsTab client={client} project={project} userId={userId} />}
        {tab === 'inspections' && <InspectionsTab client={client} project={project} userId={userId} />}
        {tab === 'rfis' && (
          <RfisTab
            client={client}
            projectId={project.id}
            role={project.myRole}
            userId={userId}
            members={project.members}
            sheets={(sheets ?? []).map((s) => ({ id: s.id, code: s.code, name: s.name }))}
            onOpenSheet={(id) => setOpen(sheets?.find((s) => s.id === id) ?? null)}
            onOpenIssue={() => setTab('issues')}
          />
        )}
        {tab === 'sheets' && (
          <div className="vd-sheets-tab">
            <div className="vd-sheets-actions">
              <PinsButton client={client} projectId={project.id} userId={userId} sheetLabel={sheetLabel} />
              {mayUpload && (
                <Button variant="primary" icon={Upload} disabled={upload.status !== null} onClick={() => setUploading(true)}>
                  {t('sheets.upload')}
                </Button>
              )}
            </div>
            {upload.status && (
              <div className="vd-upload-strip" role="status">
                <span>{upload.status.text}</span>
                <progress max={100} value={upload.status.percent} />
              </div>
            )}
            {upload.error && (
              <div className="vd-upload-error" role="alert">
                {upload.error}
                <button
                  type="button"
                  onClick={() => {
                    upload.clearError();
                    reload();
                  }}
                >
                  {t('sheets.retry')}
                </button>
                <IconButton icon={X} label={t('uploads.dismiss')} onClick={upload.clearError} />
              </div>
            )}
            {sheets === null && !loadError && <p className="vd-muted">{t('sheets.loading')}</p>}
            {loadError && <p role="alert">{loadError}</p>}
            <SheetList
              client={client}
              projectId={project.id}
              projectName={project.name}
              role={project.myRole}
              userId={userId}
              sheets={sheets}
              onOpen={(sheet) => setOpen(sheet)}
              onReload={reload}
            />
          </div>
        )}
      </Tabs>
      {uploading && (
        <UploadDialog
          client={client}
          projectId={project.id}
          sets={setsOfSheets(sheets ?? [])}
          existingKeys={new Set((sheets ?? []).flatMap((s) => (s.sheetNo ? [s.sheetNo] : [])))}
          onClose={() => setUploading(false)}
          onStart={(request) => {
            setUploading(false);
            void upload.run(request);
          }}
        />
      )}
    </section>
  );
}
